#!/usr/bin/env bash
# Cross-builds the core, velmarko and the core tests for 64-bit Windows with MinGW-w64
# (-DVK_GUI=OFF, warnings as errors) in build-windows/, runs every test CTest knows there under
# wine, and then what a user sees of velmarko.exe: a format file checked, the folders it uses,
# and (where the program has it) the list of devices. Exits non-zero when any step fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"

"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix wine64 googletest cmake ninja-build

# wine keeps its Windows folders (C:\users\..., the registry) in a prefix of the build folder,
# made on the first run, and says nothing of itself.
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine)

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
echo "== configure ($build)"
cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_GUI=OFF -DVK_WERROR=ON "${launcher[@]}" >/dev/null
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
echo "== Windows build and tests passed"
