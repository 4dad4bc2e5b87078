#pragma once
// Virtual boards behind the HID backend interface, answering as the board simulator's model does,
// with failure modes that tests and demonstrations switch on. Safe to use from several threads:
// the reading thread reads through its handle while the GUI thread writes and enumerates.
#include "hid/HidBackend.h"
#include "sim/BoardModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vk {

struct VirtualBoard {
    std::string path; // unique among the boards; stays the same across setBoards
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string product;
    std::string serial;
    bool hasSerial = true; // false: the serial number query fails
    HidCaps caps;          // input reports longer than 9 bytes carry zeros after the answer
    // Failure modes
    bool refusesOpen = false;         // every open fails
    int32_t removedAfterRequests = 0; // unplugs itself on taking this request (0: never)
    int32_t answerDelayMs = 0;        // each answer becomes readable this much later
    BoardModel model;                 // blocks and the model's own failure modes
};

class SimulatedHidBackend : public HidBackend {
public:
    SimulatedHidBackend();
    ~SimulatedHidBackend() override;

    // Plugs exactly these boards, in this order. A board whose path was plugged already keeps its
    // blocks, request count and open handles; a board no longer listed is unplugged, and its open
    // handles fail from then on.
    void setBoards(std::vector<VirtualBoard> boards);

    // Called when a board unplugs itself (removedAfterRequests), on the thread that wrote the
    // request, after the board is gone.
    void setUnplugCallback(std::function<void()> callback);

    // Input reports taken by reads of that board's handles so far (0 for an unknown path).
    int64_t reportsRead(const std::string& path) const;

    // The blocks of a plugged board; zeros for an unknown path.
    BoardModel::TBlock block(const std::string& path, int32_t number) const;

    int enumerate(std::vector<HidDeviceInfo>& devices) override;
    std::unique_ptr<HidHandle> open(const std::string& path) override;
    std::string lastError() const override;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace vk
