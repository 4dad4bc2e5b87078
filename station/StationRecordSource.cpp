#include "station/StationRecordSource.h"

namespace vk {

std::string withoutPassword(const std::string& uri) {
    std::string shown = uri;
    const std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        // postgresql://user:password@host/...: the user part ends at the last '@' before the
        // path.
        const std::size_t hostStart = scheme + 3;
        const std::size_t pathStart = shown.find_first_of("/?", hostStart);
        const std::size_t at =
            shown.rfind('@', pathStart == std::string::npos ? shown.npos : pathStart);
        if (at != std::string::npos && at >= hostStart) {
            const std::size_t colon = shown.find(':', hostStart);
            if (colon != std::string::npos && colon < at)
                shown.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // ...?password=secret&...
    for (std::size_t at = shown.find("password="); at != std::string::npos;
         at = shown.find("password=", at + 1)) {
        if (at > 0 && shown[at - 1] != '?' && shown[at - 1] != '&')
            continue;
        const std::size_t start = at + 9;
        const std::size_t end = shown.find('&', start);
        shown.replace(start, (end == std::string::npos ? shown.size() : end) - start, "***");
    }
    return shown;
}

StationRecordSource stationRecordSource(const std::string& text) {
    StationRecordSource source;
    source.location = text;
    source.shown = text;
    if (text.rfind("sqlite:", 0) == 0) {
        source.kind = StationRecordSource::Kind::Sqlite;
        source.location = text.substr(7);
    } else if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) {
        source.kind = StationRecordSource::Kind::Postgresql;
        source.shown = withoutPassword(text);
    }
    return source;
}

} // namespace vk
