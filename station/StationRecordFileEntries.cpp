// The parts of the record file that are the same on every system: its claims, kept in this
// station's memory (the file is locked), and its entries read back.
#include "station/StationRecordFile.h"

namespace vk {

StationClaimAnswer StationRecordFile::claim(const StationClaimRequest& request) {
    StationClaimAnswer answer;
    if (!request.again)
        if (const auto pass = m_passes.find(request.serial); pass != m_passes.end()) {
            answer.kind = StationClaimAnswer::Kind::Passed;
            answer.pass = pass->second;
            return answer;
        }
    m_claims.take(request.serial);
    return answer;
}

void StationRecordFile::append(const StationRecordEntry& entry) {
    // The claim ends whether or not the line reached the disk: the board has ended.
    struct ClaimEnd {
        StationRecordFile& file;
        const std::string& serial;
        ~ClaimEnd() { file.endClaim(serial); }
    } end{*this, entry.serial};
    append(stationRecordLine(entry));
}

std::string StationRecordFile::inUseText(const std::string& path) {
    return "Record file \"" + path +
           "\" is in use by another station: one station at a time appends to a record file (a "
           "database record, sqlite:PATH or postgresql://..., is shared by several)";
}

void StationRecordFile::release(const std::string& serial) {
    endClaim(serial);
}

void StationRecordFile::endClaim(const std::string& serial) {
    m_claims.end(serial);
}

std::vector<StationRecordEntry> StationRecordFile::query(const StationRecordFilter& filter) {
    const std::string text = readAll();
    std::vector<StationRecordEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (auto entry = parseStationRecordLine(std::string_view(text).substr(start, end - start)))
            if (matchesFilter(filter, *entry))
                entries.push_back(std::move(*entry));
        start = end + 1;
    }
    return entries;
}

} // namespace vk
