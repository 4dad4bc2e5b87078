#include "cli/ArgumentReader.h"

#include "device/TcpEndpoint.h"

namespace vk {

bool ArgumentReader::next() {
    if (m_started)
        ++m_index;
    m_started = true;
    if (m_index >= m_args.size())
        return false;
    m_option = m_args[m_index];
    m_attached.reset();
    if (const std::size_t equals = m_option.find('=');
        m_option.rfind("--", 0) == 0 && equals != std::string::npos) {
        m_attached = m_option.substr(equals + 1);
        m_option.resize(equals);
    }
    return true;
}

std::string ArgumentReader::value() {
    if (m_attached)
        return *m_attached;
    if (m_index + 1 >= m_args.size())
        throw UsageError(m_option + " needs a value");
    return m_args[++m_index];
}

void ArgumentReader::noValue() const {
    if (m_attached)
        throw UsageError(m_option + " takes no value");
}

void ArgumentReader::attachAfter(std::size_t prefixLength) {
    m_attached = m_args[m_index].substr(prefixLength);
    m_option = m_args[m_index].substr(0, prefixLength);
}

void ArgumentReader::unknown() const {
    throw UsageError("unknown argument \"" + m_args[m_index] + "\"");
}

HostAndPort hostAndPortArgument(const std::string& option, const std::string& value) {
    const TcpEndpoint endpoint = splitEndpoint(value);
    if (!endpoint.port || *endpoint.port < 0 || *endpoint.port > 65535)
        throw UsageError(option + " needs HOST:PORT with a port from 0 to 65535, not \"" + value +
                         "\"");
    return {endpoint.host, *endpoint.port};
}

} // namespace vk
