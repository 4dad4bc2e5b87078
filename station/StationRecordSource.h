#pragma once
// Where a station's record is, as --record and "velmarko record" take it: a plain path (a
// JSON-lines file), "sqlite:PATH" (an SQLite database: the stations of one PC), or a libpq
// connection URI, "postgresql://..." or "postgres://..." (a PostgreSQL database: the stations of
// a production line).
#include <string>

namespace vk {

struct StationRecordSource {
    enum class Kind { File, Sqlite, Postgresql };
    Kind kind = Kind::File;
    std::string location; // the file's path, the database file's path, or the URI as given
    // How messages name it: the text as given, but a URI's password replaced by "***".
    std::string shown;
};

StationRecordSource stationRecordSource(const std::string& text);

// The URI with the password of its user part (and of a "password=" parameter) replaced by
// "***"; any other text as it is.
std::string withoutPassword(const std::string& uri);

} // namespace vk
