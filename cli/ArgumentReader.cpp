/*
 * Walks a command's argument list one switch at a time and turns the values it finds into checked
 * numbers and endpoints. A command loop calls next(), looks at option(), then calls value(),
 * noValue() or unknown() for that switch. value() may use up the following argument, and the next
 * call to next() then steps past it. value() and noValue() share the list of switches already
 * taken, so a switch seen twice is refused unless allowRepeated() named it beforehand. Every
 * refusal is a UsageError whose text names the switch.
 */
#include "cli/ArgumentReader.h"

#include "base/IntegerConversion.h"
#include "device/TcpEndpoint.h"
#include "params/CmdParams.h"

#include <algorithm>

namespace vk {

bool ArgumentReader::next() {
    // The first call stays on index 0. Each later call steps past the current argument, and also
    // past a value rawValue() used up, because rawValue() leaves the index on that value.
    if (m_started)
        ++m_index;
    m_started = true;
    if (m_index >= m_args.size())
        return false;
    m_option = m_args[m_index];
    m_attached.reset();
    // Only "--" switches are split at the first "=": "--out=a=b" gives option "--out" and value
    // "a=b", while "-d=x" stays whole as the option.
    if (const std::size_t equals = m_option.find('=');
        m_option.rfind("--", 0) == 0 && equals != std::string::npos) {
        m_attached = m_option.substr(equals + 1);
        m_option.resize(equals);
    }
    return true;
}

void ArgumentReader::takeOnce() {
    // "-D" is the documents folder's switch as "-d" is.
    const std::string name = m_option == "-D" ? "-d" : m_option;
    const auto has = [&name](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    if (has(m_repeatable))
        return;
    // Which of two values was meant is not for the command to guess.
    if (has(m_taken))
        throw UsageError(name + " is given twice: give it once");
    m_taken.push_back(name);
}

std::string ArgumentReader::value() {
    std::string taken = rawValue();
    // A folder is taken whole or refused, as the window takes it.
    if (m_option == "-d" || m_option == "-D")
        if (const std::string problem = folderSwitchValueProblem("-d", taken); !problem.empty())
            throw UsageError(problem);
    return taken;
}

std::string ArgumentReader::rawValue() {
    if (m_attached) {
        takeOnce();
        return *m_attached;
    }
    if (m_index + 1 >= m_args.size())
        throw UsageError(m_option + " needs a value");
    const std::string& next = m_args[m_index + 1];
    // Only the second character is looked at: "-5" passes as a value, a lone "-" passes too, and
    // "-x" is refused.
    const bool negativeNumber = next.size() > 1 && next[1] >= '0' && next[1] <= '9';
    if (next.size() > 1 && next[0] == '-' && !negativeNumber)
        throw UsageError(m_option + " needs a value, not the switch \"" + next + "\"");
    // The switch is marked taken only once its value is known to be there, so a switch given twice
    // without a value reports the missing value.
    takeOnce();
    return m_args[++m_index];
}

void ArgumentReader::noValue() {
    // The repeat check comes before the attached-value check, so "--flag=x" given a second time is
    // reported as given twice.
    takeOnce();
    if (m_attached)
        throw UsageError(m_option + " takes no value");
}

void ArgumentReader::attachAfter(std::size_t prefixLength) {
    // For "-dDIR" with prefix length 2, the option becomes "-d" and the value "DIR". value() then
    // returns it with the folder check still applied, because the option reads "-d".
    m_attached = m_args[m_index].substr(prefixLength);
    m_option = m_args[m_index].substr(0, prefixLength);
}

void ArgumentReader::attachDocumentsFolder() {
    const std::string& arg = m_args[m_index];
    // Only arguments longer than two characters are split, so a bare "-d" or "-D" keeps its value
    // in the next argument.
    if (arg.size() > 2 && (arg.rfind("-d", 0) == 0 || arg.rfind("-D", 0) == 0))
        attachAfter(2);
}

void ArgumentReader::unknown() const {
    throw UsageError("unknown argument \"" + m_args[m_index] + "\"");
}

int64_t numberArgument(const std::string& option, const std::string& value, int64_t min,
                       int64_t max) {
    const std::optional<int64_t> number = toInt64(value);
    // An unreadable text and an out-of-range number get the same message naming the range.
    if (!number || *number < min || *number > max)
        throw UsageError(option + " needs a number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + value + "\"");
    return *number;
}

HostAndPort hostAndPortArgument(const std::string& option, const std::string& value,
                                EndpointUse use) {
    const bool listening = use == EndpointUse::Listen;
    const std::string expected = option + " needs HOST:PORT (an IPv6 address in brackets, as in " +
                                 "[::1]:10001), not \"" + value + "\"";
    HostAndPort endpoint;
    if (!listening && portIsMissing(value))
        throw UsageError(option + ": " + missingPortMessage(value));
    std::string portText;
    // Bracketed form: "[::1]:10001" gives close 4, host "::1" and port text "10001".
    if (!value.empty() && value[0] == '[') {
        const std::size_t close = value.find(']');
        if (close == std::string::npos || close + 1 >= value.size() || value[close + 1] != ':')
            throw UsageError(expected);
        endpoint.host = value.substr(1, close - 1);
        if (endpoint.host.empty())
            throw UsageError(expected);
        portText = value.substr(close + 2);
    } else if (const std::size_t colon = value.find(':'); colon != std::string::npos) {
        endpoint.host = value.substr(0, colon);
        portText = value.substr(colon + 1);
        // An IPv6 address without brackets: its colons cannot be told from the port's.
        if (portText.find(':') != std::string::npos)
            throw UsageError(expected);
    } else if (listening) {
        // When listening with no colon, the whole text is the port, as in "0", and the host stays
        // empty for the caller's default.
        portText = value;
    } else {
        throw UsageError(option + " names no host: give HOST:PORT, not \"" + value + "\"");
    }
    // This refuses ":80" when connecting, while listening accepts it with an empty host.
    if (!listening && endpoint.host.empty())
        throw UsageError(option + " names no host: give HOST:PORT, not \"" + value + "\"");
    const int64_t lowest = listening ? 0 : 1;
    const std::optional<int64_t> port = toInt64(portText);
    if (!port)
        throw UsageError(option + " needs HOST:PORT with a port from " + std::to_string(lowest) +
                         " to " + std::to_string(kHighestPort) + ", not \"" + value + "\"");
    if (!portInRange(*port, lowest))
        throw UsageError(option + ": " + portOutOfRangeMessage(value, lowest));
    endpoint.port = static_cast<uint16_t>(*port);
    return endpoint;
}

} // namespace vk
