#pragma once
// The options of "velmarko station", the production-line station that configures every board
// plugged in with one snapshot:
//
//   velmarko station [-d DIR] --format FILE --in SNAPSHOT [--verify] [--fast] [--record RECORD]
//                    [--station-name NAME] [--count N] [--again] [--tcp HOST:PORT ...]
#include "station/StationEndpoint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct StationOptions {
    std::optional<std::string> documents; // -d DIR or -dDIR: the log file's folder
    std::string formatFile;               // --format
    std::string snapshot;                 // --in
    bool verify = false;                  // --verify: read the written blocks back and compare
    bool fast = false;                    // --fast: the answer-driven cycle
    // --record RECORD: one entry per board, in a JSON-lines file, sqlite:PATH or a PostgreSQL URI
    std::optional<std::string> record;
    std::optional<std::string> stationName; // --station-name NAME: the host name by default
    std::optional<int64_t> count;           // --count N: end after N boards ended
    bool again = false;                     // --again: a serial that passed before is configured
    std::vector<StationEndpoint> tcp;       // --tcp HOST:PORT, each given once
};

// The most boards --count takes.
inline constexpr int64_t kMaxStationCount = 1000000;

// The options from the arguments after "station". Returns nullopt for --help; throws UsageError
// for anything else that is wrong.
std::optional<StationOptions> parseStationOptions(const std::vector<std::string>& args);

} // namespace vk
