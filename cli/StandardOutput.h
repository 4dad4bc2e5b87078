#pragma once
// The program's standard output as a stream buffer over file descriptor 1 that keeps the
// reason of the first failed write, so that output which never reached its place (a full disk,
// /dev/full) is reported with its cause instead of being taken for a success.
#include <array>
#include <streambuf>

namespace vk {

class StandardOutput : public std::streambuf {
public:
    // On Windows the descriptor is put in binary mode: the C library would otherwise write
    // every LF as CR LF, and a snapshot's CR LF as CR CR LF.
    explicit StandardOutput(int fd = 1);
    ~StandardOutput() override { sync(); }
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // errno of the first write that failed; 0 while every write succeeded.
    int error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();

    int m_fd;
    int m_error = 0;
    std::array<char, 65536> m_buffer{};
};

} // namespace vk
