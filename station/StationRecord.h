#pragma once
// The station's record, whatever holds it: a JSON-lines file, an SQLite database (the stations
// of one PC) or a PostgreSQL database (the stations of a production line). It holds one entry
// per board that ended, and the claims of the serials being written, so that each serial is
// configured once between all the stations that share the record.
//
// A board with a serial is claimed before its write starts; its entry ends the claim (append),
// and a board that ends without an entry gives its claim back (release). A claim older than the
// time limit it was made with is left by a station that stopped, and another station may take
// it over.
//
// One station uses its record from one thread at a time (the recorder's thread); the calls
// that reach a database may take long. Every failure throws IoError with a message that names
// the record (never a password).
#include "station/StationRecordLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct StationClaimRequest {
    std::string serial;
    std::string station;      // the station's name
    bool again = false;       // a serial that passed is configured again
    int64_t staleSeconds = 0; // a claim of another station older than this is taken over
};

struct StationClaimAnswer {
    enum class Kind {
        Granted,    // the board may be written
        Passed,     // the serial passed (and not --again): `pass`
        InProgress, // another station is writing it: `station`, `time`
    };
    Kind kind = Kind::Granted;
    RecordedPass pass;
    std::string station; // InProgress: who holds the claim
    std::string time;    // InProgress: since when
    // Granted over a stale claim: the station that left it and since when it held it.
    std::optional<std::string> takenOverFrom;
    std::string takenOverSince;
};

// Which entries a query gives: each field set narrows it.
struct StationRecordFilter {
    std::optional<std::string> serial;
    std::optional<std::string> since; // an ISO-8601 UTC time: entries at it or later
    std::optional<bool> passed;
};

bool matchesFilter(const StationRecordFilter& filter, const StationRecordEntry& entry);

// A text that tells this run of a station from every other, which a database's claims carry:
// two stations of one name (on one PC) are two stations.
std::string newStationRunId();

// The version of the tables of a database record that this program makes and knows.
inline constexpr int kStationRecordSchemaVersion = 1;

class StationRecord {
public:
    virtual ~StationRecord() = default;

    // The record as messages name it: the file's path, "sqlite:PATH", the URI without its
    // password.
    virtual std::string name() const = 0;

    // Claims the serial for this station, unless it passed (and not `again`) or another
    // station holds it. A station may claim a serial it holds already (two boards of one
    // serial are two boards until one passed).
    virtual StationClaimAnswer claim(const StationClaimRequest& request) = 0;
    // Records the entry of a board, and ends its claim when it had one.
    virtual void append(const StationRecordEntry& entry) = 0;
    // Gives back the claim of a board that ended without an entry.
    virtual void release(const std::string& serial) = 0;
    // The entries the filter lets through, oldest first.
    virtual std::vector<StationRecordEntry> query(const StationRecordFilter& filter) = 0;
};

} // namespace vk
