#pragma once
// The file of virtual boards (VELMARKO_HID_SIM=FILE): a JSON object whose "devices" array lists
// the boards the simulated HID backend offers. The file is watched: writing it again plugs and
// unplugs boards, and each change is reported as a real board's would be.
#include "hid/DeviceChangeNotifier.h"
#include "hid/simulated/SimulatedHidBackend.h"

#include <QFileSystemWatcher>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace vk {

// The boards a file's text describes, or the reason it cannot be used ("devices[1]: no
// \"vendor_id\""). Format files named relative are looked up beside `folder`.
struct BoardFileContents {
    std::vector<VirtualBoard> boards;
    std::string error; // empty when the text is good
};
BoardFileContents parseBoardFile(const QByteArray& text, const QString& folder);

class SimulatedBoardFile : public DeviceChangeNotifier {
    Q_OBJECT
public:
    // The backend outlives this object.
    SimulatedBoardFile(const QString& path, SimulatedHidBackend& backend,
                       QObject* parent = nullptr);
    ~SimulatedBoardFile() override;

    // Reads the file and plugs its boards. A missing file plugs none. On an error the boards
    // stay as they were and the reason is returned (empty on success).
    std::string load();
    // The file is there (a missing one plugs no board until it is written).
    bool exists() const;

private:
    void onChanged();

    QString m_path;
    SimulatedHidBackend& m_backend;
    QFileSystemWatcher m_watcher;
};

} // namespace vk
