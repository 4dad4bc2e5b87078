#!/usr/bin/env bash
# Cross-builds for 64-bit Windows with MinGW-w64 (warnings as errors) in build-windows/, runs
# every test CTest knows there under wine, and then what a user sees of velmarko.exe: a format
# file checked, the folders it uses, and the list of devices. Exits non-zero when any step fails.
#
# With Qt for Windows (scripts/qt-windows.sh) the build holds everything: velmarkoset.exe, the
# Qt layers and their tests, and velmarko.exe with every command; velmarkoset.exe then draws its
# window offscreen into build-windows/velmarkoset-windows.png. Qt is taken from VK_QT_WINDOWS=DIR,
# else from ~/.cache/velmarko/qt6-mingw-6.4.2, else it is built there first (about an hour),
# unless VK_QT_WINDOWS_BUILD=no: then the build holds the core, velmarko.exe without Qt and the
# core tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"

"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix wine64 googletest cmake ninja-build

# wine keeps its Windows folders (C:\users\..., the registry) in a prefix of the build folder,
# made on the first run, and says nothing of itself.
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine)

qt_windows=${VK_QT_WINDOWS:-}
qt_cached="${XDG_CACHE_HOME:-$HOME/.cache}/velmarko/qt6-mingw-6.4.2"
if [ -z "$qt_windows" ] && [ -f "$qt_cached/.complete" ]; then
    qt_windows=$qt_cached
fi
if [ -z "$qt_windows" ] && [ "${VK_QT_WINDOWS_BUILD:-yes}" != no ]; then
    "$root/scripts/qt-windows.sh" "$qt_cached"
    qt_windows=$qt_cached
fi
gui=(-DVK_GUI=OFF -UVK_QT_WINDOWS)
if [ -n "$qt_windows" ]; then
    "$root/scripts/deps.sh" qt6-base-dev-tools
    gui=(-DVK_GUI=ON -DVK_QT_WINDOWS="$qt_windows")
    echo "== with Qt for Windows from $qt_windows"
else
    echo "== without Qt for Windows: the core, velmarko.exe without Qt and the core tests"
fi

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
echo "== configure ($build)"
cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "${gui[@]}" -DVK_WERROR=ON "${launcher[@]}" >/dev/null
echo "== build"
cmake --build "$build" -j"$(nproc)"
echo "== tests under wine"
# The prefix is made before the tests start side by side: two first starts of wine at once race
# to make it, and the loser fails.
"$wine" wineboot --init >/dev/null 2>&1 || true
wineserver -w 2>/dev/null || true
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

velmarko="$build/cli/velmarko.exe"
echo "== velmarko.exe check examples/motor.vkf"
"$wine" "$velmarko" check "$root/examples/motor.vkf"

echo "== velmarko.exe paths"
paths=$("$wine" "$velmarko" paths)
echo "$paths"
# Both folders are Windows folders (a drive or a server's share) ending in \Velmarko\.
for key in documents config; do
    if ! printf '%s' "$paths" |
            grep -Eq "\"$key\": \"([A-Za-z]:|\\\\\\\\\\\\\\\\)[^\"]*\\\\\\\\Velmarko\\\\\\\\\""; then
        echo "velmarko.exe paths: the $key folder is no Windows folder ending in \\Velmarko\\" >&2
        exit 1
    fi
done

echo "== velmarko.exe devices --json"
if "$wine" "$velmarko" devices --help >/dev/null 2>&1; then
    devices=$("$wine" "$velmarko" devices --json)
    echo "$devices"
    if ! printf '%s' "$devices" | grep -q '"tcp": true'; then
        echo "velmarko.exe devices --json: no TCP entry in the list" >&2
        exit 1
    fi
else
    echo "skipped: this velmarko.exe has no devices command"
fi
if [ -n "$qt_windows" ]; then
    echo "== velmarkoset.exe --screenshot (offscreen)"
    shot="$build/velmarkoset-windows.png"
    rm -f "$shot"
    docs="$build/wine-docs"
    rm -rf "$docs" && mkdir -p "$docs"
    cp "$root/examples/motor.vkf" "$docs/format.vkf"
    "$wine" "$build/app/velmarkoset.exe" -platform offscreen "-d$(winepath -w "$docs")\\" \
        --screenshot "$(winepath -w "$shot")" >/dev/null 2>&1 || true
    if [ ! -s "$shot" ]; then
        echo "velmarkoset.exe --screenshot drew no picture" >&2
        exit 1
    fi
    echo "drawn: $shot"
fi
echo "== Windows build and tests passed"
