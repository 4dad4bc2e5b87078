#pragma once
// The station's record file: one line per board, appended, never rewritten. Each line goes to
// the file in one write and is synced to the disk before the station says how the board ended,
// so a line the operator saw is on the disk. A file whose last line was torn (a crash, a full
// disk) gets a line end before the next line, so the torn text never glues onto a good line.
//
// A station holds its record file locked while it runs: a second station on the same file is
// refused at its start, so the claims of serials need no more than this station's memory.
// Reading the record (velmarko record) takes no lock.
#include "station/ClaimHolds.h"
#include "station/StationRecord.h"
#include "station/StationRecordLine.h"

#include <map>
#include <string>

namespace vk {

class StationRecordFile : public StationRecord {
public:
    enum class Use {
        Station, // appended to, locked
        Reading, // read alone: must exist
    };
    // Opens FILE for appending (created when missing), locks it and reads the passes of its
    // lines. A device or a FIFO is written to but not read. Throws IoError naming FILE when it
    // cannot be opened or read, or when another station holds it.
    explicit StationRecordFile(const std::string& path, Use use = Use::Station);
    ~StationRecordFile() override;
    StationRecordFile(const StationRecordFile&) = delete;
    StationRecordFile& operator=(const StationRecordFile&) = delete;

    // The last pass of each serial, read at the open and kept as lines are appended.
    const std::map<std::string, RecordedPass>& passes() const { return m_passes; }

    // Appends `line` (one line, ended by "\n") in one write and syncs the file to the disk.
    // Throws IoError naming the file and the reason when the line did not reach the disk whole
    // (the next line then starts on a new line).
    void append(const std::string& line);

    const std::string& path() const { return m_path; }

    std::string name() const override { return m_path; }
    StationClaimAnswer claim(const StationClaimRequest& request) override;
    void append(const StationRecordEntry& entry) override;
    void release(const std::string& serial) override;
    std::vector<StationRecordEntry> query(const StationRecordFilter& filter) override;

private:
    // Why the file cannot be used: another station holds its lock.
    static std::string inUseText(const std::string& path);
    // The whole text of the file (empty for a device or a FIFO).
    std::string readAll() const;
    void endClaim(const std::string& serial);

    std::string m_path;
#ifdef _WIN32
    void* m_file = nullptr; // the system's handle of the open file
    bool m_disk = false;    // a file on a disk, which is synced after each line
#else
    int m_fd = -1;
#endif
    bool m_lineOpen = false; // the file's last line lacks its line end
    std::map<std::string, RecordedPass> m_passes;
    ClaimHolds m_claims;
};

} // namespace vk
