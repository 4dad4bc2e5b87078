#pragma once
// The serials a station holds claims on in its record, each with the number of its boards that
// write it (one serial may be plugged in twice). The claim goes back once its last board ended.
#include <map>
#include <string>

namespace vk {

class ClaimHolds {
public:
    void take(const std::string& serial) { ++m_holds[serial]; }
    // A board of `serial` ended; true when it was the last one that held the claim.
    bool end(const std::string& serial) {
        const auto hold = m_holds.find(serial);
        if (hold == m_holds.end())
            return false;
        if (--hold->second > 0)
            return false;
        m_holds.erase(hold);
        return true;
    }
    // Each serial held, with its number of boards.
    const std::map<std::string, int>& held() const { return m_holds; }

private:
    std::map<std::string, int> m_holds;
};

} // namespace vk
