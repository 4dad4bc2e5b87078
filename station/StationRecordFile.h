#pragma once
// The station's record file: one line per board, appended, never rewritten. Each line goes to
// the file in one write and is synced to the disk before the station says how the board ended,
// so a line the operator saw is on the disk. A file whose last line was torn (a crash, a full
// disk) gets a line end before the next line, so the torn text never glues onto a good line.
#include "station/StationRecordLine.h"

#include <map>
#include <string>

namespace vk {

class StationRecordFile {
public:
    // Opens FILE for appending (created when missing) and reads the passes of its lines. A
    // device or a FIFO is written to but not read. Throws IoError naming FILE when it cannot be
    // opened or read.
    explicit StationRecordFile(const std::string& path);
    ~StationRecordFile();
    StationRecordFile(const StationRecordFile&) = delete;
    StationRecordFile& operator=(const StationRecordFile&) = delete;

    // The last pass of each serial, read at the open and kept as lines are appended.
    const std::map<std::string, RecordedPass>& passes() const { return m_passes; }

    // Appends `line` (one line, ended by "\n") in one write and syncs the file to the disk.
    // Throws IoError naming the file and the reason when the line did not reach the disk whole
    // (the next line then starts on a new line).
    void append(const std::string& line);

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
#ifdef _WIN32
    void* m_file = nullptr; // the system's handle of the open file
    bool m_disk = false;    // a file on a disk, which is synced after each line
#else
    int m_fd = -1;
#endif
    bool m_lineOpen = false; // the file's last line lacks its line end
    std::map<std::string, RecordedPass> m_passes;
};

} // namespace vk
