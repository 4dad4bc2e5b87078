/*
 * Writes a MigrationResult either as text lines or as one JSON object. The JSON is built by hand:
 * strings go through jsonString, and the optional places and values go through the helpers below,
 * which write null when they are absent.
 */
#include "cli/MigrationReport.h"

#include "base/JsonString.h"

namespace vk {

namespace {

// Example: block 3, pos 5, bit 0 gives {"block": 3, "pos": 5, "bit": 0}.
std::string jsonPlace(const std::optional<SettingPlace>& place) {
    if (!place)
        return "null";
    return "{\"block\": " + std::to_string(place->block) +
           ", \"pos\": " + std::to_string(place->pos) + ", \"bit\": " + std::to_string(place->bit) +
           "}";
}

std::string jsonValue(const std::optional<std::string>& value) {
    return value ? jsonString(*value) : "null";
}

} // namespace

void writeMigrationReport(const MigrationResult& result, bool json, std::ostream& out) {
    if (!json) {
        for (const MigrationDecision& d : result.decisions)
            out << describeDecision(d) << "\n";
        // Example: 1 gives "1 setting carried over unchanged", and 0 or 2 give "settings".
        out << result.unchanged << (result.unchanged == 1 ? " setting" : " settings")
            << " carried over unchanged\n";
        return;
    }
    out << "{\"carried\": " << (result.everythingCarried() ? "true" : "false")
        << ", \"unchanged\": " << result.unchanged << ", \"decisions\": [";
    bool first = true;
    for (const MigrationDecision& d : result.decisions) {
        // Every object but the first is preceded by a comma, and each sits on its own indented
        // line.
        out << (first ? "\n  " : ",\n  ") << "{\"decision\": " << jsonString(decisionName(d.kind))
            << ", \"label\": " << jsonString(d.label) << ", \"from\": " << jsonPlace(d.from)
            << ", \"to\": " << jsonPlace(d.to) << ", \"old\": " << jsonValue(d.oldValue)
            << ", \"new\": " << jsonValue(d.newValue) << ", \"detail\": " << jsonString(d.detail)
            << ", \"line\": " << (d.line > 0 ? std::to_string(d.line) : "null") << "}";
        first = false;
    }
    // With no decisions the array closes on the same line as "[]}"; otherwise "]}" goes on a line
    // of its own.
    out << (result.decisions.empty() ? "]}\n" : "\n]}\n");
}

} // namespace vk
