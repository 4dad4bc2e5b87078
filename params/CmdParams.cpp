/*
 * Collects the "-d" and "-i" folder switches of the command line into m_params in order, refusing
 * any value over kMaxValueLength bytes with an exception, and answers each lookup with the last
 * switch of that letter.
 */
#include "params/CmdParams.h"

namespace vk {

std::string folderSwitchValueProblem(const std::string& name, const std::string& value) {
    if (value.size() <= CmdParams::kMaxValueLength)
        return {};
    return name + ": the folder name is " + std::to_string(value.size()) +
           " bytes long, and a folder switch takes at most " +
           std::to_string(CmdParams::kMaxValueLength) + "; nothing was cut off";
}

void CmdParams::GET_CMD_PARAMS(const std::vector<std::string>& args) {
    m_params.clear();
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || !isSwitchStart(arg[0]))
            continue;
        char letter = arg[1];
        // Only these two upper-case letters are folded: 'D' - 'A' + 'a' gives 'd'.
        if (letter == 'D' || letter == 'I')
            letter = static_cast<char>(letter - 'A' + 'a');
        if (letter != 'd' && letter != 'i')
            continue;
        const std::string value = arg.substr(2);
        // The message names the switch as "-" plus the lower-case letter, even for "/D" on
        // Windows.
        if (const std::string problem = folderSwitchValueProblem(std::string("-") + letter, value);
            !problem.empty()) {
            m_params.clear();
            throw SwitchValueTooLong(problem);
        }
        m_params.push_back({letter, value});
    }
}

std::string CmdParams::GET_CMD_PARAM(char ID, const std::string& DEFAULT) const {
    // Searching from the back lets a later switch win: "-dA -dB" gives "B".
    for (auto it = m_params.rbegin(); it != m_params.rend(); ++it) {
        if (it->ID == ID)
            return it->VALUE;
    }
    return DEFAULT;
}

} // namespace vk
