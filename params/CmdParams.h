#pragma once
// The folder switches of the command line: "-d" (documents folder) and "-i" (configuration
// folder and ini file name).
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vk {

// True for the first character of a switch: "-", and on Windows "/" as well, as its programs
// take switches ("/dC:\boards"). Elsewhere "/" starts an absolute path and never a switch.
constexpr bool isSwitchStart(char c) {
#ifdef _WIN32
    return c == '-' || c == '/';
#else
    return c == '-';
#endif
}

// A folder switch whose value is longer than a switch may hold: it is refused, never cut (a cut
// folder name is another folder, and may end in the middle of a UTF-8 character).
class SwitchValueTooLong : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why the value of folder switch `name` ("-d", "-i") cannot be taken: longer than
// CmdParams::kMaxValueLength bytes. Empty when it can.
std::string folderSwitchValueProblem(const std::string& name, const std::string& value);

// One recognised switch: its letter in lower case and the text after the letter.
struct cmd_param {
    char ID = '\0';
    std::string VALUE;
};

class CmdParams {
public:
    // Longest switch value taken; a longer one is refused.
    static constexpr std::size_t kMaxValueLength = 255;

    // Replaces CMD_PARAMS by the "-d"/"-i" switches of args (either letter case; "/d", "/i" too
    // on Windows), in order. Throws SwitchValueTooLong, with CMD_PARAMS empty, for a value longer
    // than kMaxValueLength.
    // args[0] is the program and is not examined; other arguments are skipped.
    void GET_CMD_PARAMS(const std::vector<std::string>& args);

    // The value of the last switch with letter ID (lower case); DEFAULT when there is none.
    // A switch with nothing after its letter yields the empty string.
    std::string GET_CMD_PARAM(char ID, const std::string& DEFAULT) const;

    const std::vector<cmd_param>& CMD_PARAMS() const { return m_params; }

private:
    std::vector<cmd_param> m_params;
};

} // namespace vk
