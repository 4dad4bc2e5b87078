#include "app/LinkStatusText.h"

namespace vk {
namespace {

constexpr const char* kUnpluggedText =
    "Board unplugged: the values stay in the form; connect again to write them";
constexpr const char* kValuesStayText = "the values stay in the form; connect again to write them";

std::string stoppedCycleText(const StoppedCycle& stopped) {
    std::string text = stopped.write ? " Write stopped" : " Read stopped";
    const char* separator = ": ";
    for (const std::string& line : stopped.unfinished) {
        text += separator + line;
        separator = "; ";
    }
    return text + ".";
}

} // namespace

std::string linkLostText(ConnectionState::Link kind, const std::string& reason, bool cameUp,
                         const StoppedCycle* stopped) {
    std::string text;
    if (!cameUp)
        text = "Cannot connect: " + (reason.empty() ? std::string("no answer") : reason) + ".";
    else if (kind == ConnectionState::Link::Usb && reason.empty())
        text = std::string(kUnpluggedText) + ".";
    else
        text = "Connection lost (" +
               (reason.empty() ? std::string("the remote host closed the connection") : reason) +
               "): " + kValuesStayText + ".";
    if (stopped)
        text += stoppedCycleText(*stopped);
    return text;
}

std::string formatChosenText(const std::string& file) {
    return "Format file for this board: " + file;
}

} // namespace vk
