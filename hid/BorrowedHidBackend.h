#pragma once
// A backend that lends the devices of another backend, which it does not own: several device
// components of one process (the station's boards, each in its own session) go through one
// backend, so one set of devices, one hidapi library and one device-change source serve them
// all. The lender outlives every borrower.
#include "hid/HidBackend.h"

namespace vk {

class BorrowedHidBackend : public HidBackend {
public:
    explicit BorrowedHidBackend(HidBackend& lender) : m_lender(lender) {}

    int enumerate(std::vector<HidDeviceInfo>& devices) override {
        return m_lender.enumerate(devices);
    }
    std::unique_ptr<HidHandle> open(const std::string& path) override {
        return m_lender.open(path);
    }
    std::string lastError() const override { return m_lender.lastError(); }

private:
    HidBackend& m_lender;
};

} // namespace vk
