/*
 * A stream buffer that writes straight to a file descriptor. Characters collect in m_buffer, and
 * drain() writes them out when the buffer fills (overflow) or on sync. The first write error is
 * kept in m_error; after that no further writes are tried, and every drain reports failure.
 */
#include "cli/StandardOutput.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vk {

StandardOutput::StandardOutput(int fd) : m_fd(fd) {
#ifdef _WIN32
    ::_setmode(m_fd, _O_BINARY);
#endif
    setp(m_buffer.begin(), m_buffer.end());
}

bool StandardOutput::drain() {
    const char* data = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0 && m_error == 0) {
        // Retries after a signal interruption and loops over short writes until every pending byte
        // is out.
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The put area is reset even on failure, so bytes left unwritten are dropped.
    setp(m_buffer.begin(), m_buffer.end());
    // The saved error is restored into errno so callers can still read it after later calls.
    if (m_error != 0)
        errno = m_error;
    return m_error == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (!drain())
        return traits_type::eof();
    // Draining has emptied the put area, so the overflowing character always fits.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutput::sync() {
    return drain() ? 0 : -1;
}

} // namespace vk
