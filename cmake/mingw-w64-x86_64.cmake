# Cross compilation for 64-bit Windows with the MinGW-w64 compilers of Debian
# (g++-mingw-w64-x86-64-posix), for the core, velmarko and the core tests (-DVK_GUI=OFF):
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVK_GUI=OFF
#
# The "-posix" compilers take the POSIX thread model, which std::thread and std::mutex need.
# Programs are linked statically, so an .exe runs without the compiler's DLLs beside it, and
# CTest runs each test under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VK_MINGW_TRIPLET}-windres)

# Headers and libraries of the target only; programs (wine, pkg-config) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wine64 where it is a command of its own, else the wine launcher (which starts the 64-bit
# loader for a 64-bit program).
find_program(VK_WINE NAMES wine64 wine)
if(VK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VK_WINE})
endif()

# The window and the Qt layers need Qt built for Windows (scripts/qt-windows.sh): its folder in
# VK_QT_WINDOWS, found as a folder of the target. Its host tools (moc, rcc, uic) are the build
# machine's own Qt of the same version.
if(VK_QT_WINDOWS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${VK_QT_WINDOWS})
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
