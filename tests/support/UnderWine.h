#pragma once
// Whether a Windows test program runs under wine rather than on Windows: a few things of the
// system behave otherwise there, and the tests that meet them say so when they skip.
#ifdef _WIN32
#include <windows.h>
#endif

namespace vk::test {

inline bool underWine() {
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Under wine a refused TCP connection never reaches the test programs that wait for it (Qt's
// socket reports neither the refusal nor its own time limit), while the window and velmarko.exe
// under wine report it at once: tests/windows/real-window.sh has the window meet one.
inline constexpr const char* kWineHidesRefusedConnections =
    "under wine this test program never hears of a refused connection; the real window under "
    "wine reports it (tests/windows/real-window.sh)";

} // namespace vk::test
