/*
 * Parses the record command's arguments into a source, a filter and an output form, and normalises
 * --since into the full UTC time text. parseRecordOptions walks the arguments with ArgumentReader
 * and fills the filter as each switch is seen. It throws UsageError on bad values, a second
 * source, both form switches or no source, and --help returns nullopt at once.
 */
#include "cli/RecordOptions.h"

#include "cli/ArgumentReader.h"

#include <regex>

namespace vk {

std::optional<std::string> recordSinceTime(const std::string& text) {
    // A date is required, optionally followed by a time after T or a space: hours and minutes,
    // optional seconds and an optional trailing Z.
    static const std::regex form(R"(^(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?Z?)?$)");
    std::smatch match;
    if (!std::regex_match(text, match, form))
        return std::nullopt;
    // Missing parts default to zero, so 2026-12-17 becomes 2026-12-17T00:00:00Z and 2026-12-17
    // 08:01 becomes 2026-12-17T08:01:00Z.
    const std::string hours = match[2].matched ? match[2].str() : "00";
    const std::string minutes = match[3].matched ? match[3].str() : "00";
    const std::string seconds = match[4].matched ? match[4].str() : "00";
    // Seconds up to 60 admit a leap second; stoi cannot throw because the regex allows only digits
    // here.
    if (std::stoi(hours) > 23 || std::stoi(minutes) > 59 || std::stoi(seconds) > 60)
        return std::nullopt;
    const std::string date = match[1].str();
    // Offsets 5 and 8 are fixed by the regex's \d{4}-\d{2}-\d{2} date shape.
    const int month = std::stoi(date.substr(5, 2));
    const int day = std::stoi(date.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return date + "T" + hours + ":" + minutes + ":" + seconds + "Z";
}

std::optional<RecordOptions> parseRecordOptions(const std::vector<std::string>& args) {
    RecordOptions options;
    ArgumentReader reader(args);
    bool formGiven = false;
    while (reader.next()) {
        const std::string& option = reader.option();
        if (option == "-h" || option == "--help")
            return std::nullopt;
        if (option == "--serial") {
            // A repeated --serial, --since or --result replaces the earlier value; only the form
            // switches reject a repeat.
            options.filter.serial = reader.value();
        } else if (option == "--since") {
            const std::string text = reader.value();
            options.filter.since = recordSinceTime(text);
            if (!options.filter.since)
                throw UsageError("--since " + text +
                                 ": not a time of the form 2026-12-17 or 2026-12-17T08:01:02Z");
        } else if (option == "--result") {
            const std::string text = reader.value();
            if (text != "pass" && text != "fail")
                throw UsageError("--result takes pass or fail, not " + text);
            // The filter keeps passing entries when this is true and failing ones when false.
            options.filter.passed = text == "pass";
        } else if (option == "--json" || option == "--csv") {
            reader.noValue();
            if (formGiven)
                throw UsageError("--json and --csv exclude each other");
            formGiven = true;
            options.form = option == "--json" ? RecordListForm::Json : RecordListForm::Csv;
        } else if (!reader.argument().empty() && reader.argument()[0] != '-') {
            if (!options.source.empty())
                throw UsageError("one SOURCE only");
            options.source = reader.argument();
        } else {
            reader.unknown();
        }
    }
    // Checked after the loop, so the source may stand anywhere among the switches.
    if (options.source.empty())
        throw UsageError("SOURCE is missing");
    return options;
}

} // namespace vk
