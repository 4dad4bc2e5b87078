#include "app/LinkStatusText.h"

namespace vk {
namespace {

constexpr const char* kUnpluggedText =
    "Board unplugged: the values stay in the form; connect again to write them";
constexpr const char* kValuesStayText = "the values stay in the form; connect again to write them";

// A write names its blocks confirmed, sent without confirmation and never sent; a read says how
// far it came, which blocks, and that the form holds only part of the board's values.
std::string stoppedCycleText(const StoppedCycle& stopped) {
    std::string lines;
    for (const std::string& line : stopped.unfinished)
        lines += (lines.empty() ? "" : "; ") + line;
    if (stopped.write)
        return " Write stopped" + (lines.empty() ? "" : ": " + lines) + ".";
    std::string text = " Read stopped: " + std::to_string(stopped.blocksRead) + " of " +
                       std::to_string(stopped.blocksToRead) +
                       (stopped.blocksToRead == 1 ? " block" : " blocks") + " read";
    if (!lines.empty())
        text += " (" + lines + ")";
    return text + "; the form holds a partial read.";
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
