/*
 * Takes over a HID platform and hands it to a UsbBoards object. Platform notices, a settle timer
 * and a poll timer all end in the same changed() signal. Scans pass straight through to UsbBoards,
 * and lender() gives out a factory for platforms that borrow this backend.
 */
#include "device/UsbBoardWatch.h"

#include "hid/BorrowedHidBackend.h"
#include "hid/DeviceChangeNotifier.h"

namespace vk {
namespace {

// A scan once a device change has settled: a node that udev announced may open only later.
constexpr int kSettleMs = 500;
// Scans where no device-change notice comes.
constexpr int kPollMs = 1000;

} // namespace

UsbBoardWatch::UsbBoardWatch(HidPlatform platform, QObject* parent) : QObject(parent) {
    // The raw backend and notifier pointers are taken before the platform is moved. Moving the
    // owning pointers leaves the objects they point at where they are, so these pointers stay
    // valid.
    m_backend = platform.backend.get();
    DeviceChangeNotifier* notifier = platform.notifier.get();
    // Notices are trusted only when the platform is simulated or reports no error; in every other
    // case the poll timer runs, signalling once a second.
    const bool noticed = notifier && (platform.simulated || platform.error.empty());
    m_boards = std::make_unique<UsbBoards>(std::move(platform), nullptr);
    connect(m_boards.get(), &UsbBoards::deviceChange, this, &UsbBoardWatch::changed);
    connect(m_boards.get(), &UsbBoards::platformProblem, this, &UsbBoardWatch::platformProblem);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &UsbBoardWatch::changed);
    if (notifier)
        connect(notifier, &DeviceChangeNotifier::deviceNodesChanged, this, [this] {
            emit changed();
            m_settle.start();
        });
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &UsbBoardWatch::changed);
    if (!noticed)
        m_poll.start();
}

UsbBoardWatch::~UsbBoardWatch() = default;

DeviceList UsbBoardWatch::scan(int32_t VELMARKODEV, int32_t VELMARKOPROD) {
    return m_boards->scan(VELMARKODEV, VELMARKOPROD);
}

std::function<HidPlatform()> UsbBoardWatch::lender() const {
    // Only the backend pointer and the simulated flag are captured, so each call builds a new
    // borrowed backend with no notifier.
    return [backend = m_backend, simulated = m_boards->simulated()] {
        HidPlatform borrowed;
        borrowed.backend = std::make_unique<BorrowedHidBackend>(*backend);
        borrowed.simulated = simulated;
        return borrowed;
    };
}

} // namespace vk
