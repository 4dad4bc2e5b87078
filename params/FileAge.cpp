#include "params/FileAge.h"
#include "base/NativePath.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vk {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;

} // namespace

std::int32_t fileAge(const std::string& path) {
    std::error_code error;
    const std::filesystem::path name = nativePath(path);
    if (!std::filesystem::is_regular_file(name, error))
        return -1;
    // A file that cannot be opened for reading (no permission) has no age either: it is never
    // newer than the working copy, so it can never replace it.
    if (!std::ifstream(name, std::ios::binary).is_open())
        return -1;
    const auto written = std::filesystem::last_write_time(name, error);
    if (error)
        return -1;
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
    // Called on one thread only (start-up); the shared result of localtime is copied at once.
    const std::tm* local = std::localtime(&seconds);
    if (local == nullptr)
        return -1;
    const std::tm t = *local;

    const int year = t.tm_year + 1900;
    std::uint32_t packed;
    if (year < kFirstYear) {
        packed = (1u << 21) | (1u << 16); // 1980-01-01 00:00:00
    } else if (year > kLastYear) {
        packed = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    } else {
        packed = (static_cast<std::uint32_t>(year - kFirstYear) << 25) |
                 (static_cast<std::uint32_t>(t.tm_mon + 1) << 21) |
                 (static_cast<std::uint32_t>(t.tm_mday) << 16) |
                 (static_cast<std::uint32_t>(t.tm_hour) << 11) |
                 (static_cast<std::uint32_t>(t.tm_min) << 5) |
                 static_cast<std::uint32_t>(t.tm_sec / 2);
    }
    return static_cast<std::int32_t>(packed);
}

bool isNewerAge(std::int32_t a, std::int32_t b) {
    if (a == -1)
        return false;
    if (b == -1)
        return true;
    return static_cast<std::uint32_t>(a) > static_cast<std::uint32_t>(b);
}

} // namespace vk
