#!/usr/bin/env bash
# Cross-builds for 64-bit Windows with MinGW-w64 (warnings as errors) in build-windows/, runs
# every test CTest knows there under wine, and then what a user sees of velmarko.exe: a format
# file checked, the folders it uses, and the list of devices. Exits non-zero when any step fails.
#
# With Qt for Windows (scripts/qt-windows.sh) the build holds everything: velmarkoset.exe, the
# Qt layers and their tests, and velmarko.exe with every command; velmarkoset.exe then draws its
# window offscreen, opens it for real on a virtual display, connects it over TCP to a board of the
# Linux build and reads it, and the installer is made and tried. Qt is taken from
# VK_QT_WINDOWS=DIR; else unpacked from VK_QT_WINDOWS_ARCHIVE=FILE.tar.xz (a ready build, checked
# against the SHA256SUMS beside it) into build-windows/qt; else from
# ~/.cache/velmarko/qt6-mingw-6.4.2; else it is built there first (about an hour), unless
# VK_QT_WINDOWS_BUILD=no: then the build holds the core, velmarko.exe without Qt and the core
# tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"

"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix wine64 googletest cmake ninja-build \
    fonts-dejavu-core

# wine keeps its Windows folders (C:\users\..., the registry) in a prefix of the build folder,
# made on the first run, and says nothing of itself.
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine)

qt_windows=${VK_QT_WINDOWS:-}
qt_cached="${XDG_CACHE_HOME:-$HOME/.cache}/velmarko/qt6-mingw-6.4.2"
archive=${VK_QT_WINDOWS_ARCHIVE:-}
if [ -z "$qt_windows" ] && [ -n "$archive" ]; then
    sums="$(dirname "$archive")/SHA256SUMS"
    if ! (cd "$(dirname "$archive")" && grep " $(basename "$archive")\$" SHA256SUMS |
            sha256sum --check --status); then
        echo "$archive does not match its checksum in $sums" >&2
        exit 1
    fi
    unpacked="$build/qt"
    stamp="$unpacked/.from-$(sha256sum "$archive" | cut -c1-16)"
    if [ ! -f "$stamp" ]; then
        echo "== unpacking Qt for Windows from $archive"
        rm -rf "$unpacked" && mkdir -p "$unpacked"
        tar -xJf "$archive" -C "$unpacked"
        touch "$stamp"
    fi
    qt_windows=$(find "$unpacked" -mindepth 3 -maxdepth 5 -name Qt6Config.cmake -path '*/lib/cmake/Qt6/*' |
                     head -n 1 | sed 's|/lib/cmake/Qt6/Qt6Config.cmake$||')
    if [ -z "$qt_windows" ]; then
        echo "$archive holds no Qt 6 (no lib/cmake/Qt6/Qt6Config.cmake)" >&2
        exit 1
    fi
fi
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
# A release build at -O2 without debugging information, which would make every static Qt
# program of the build large and slow to link.
cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "${gui[@]}" \
      -DVK_WERROR=ON "${launcher[@]}" >/dev/null
echo "== build"
cmake --build "$build" -j"$(nproc)"
echo "== tests under wine"
# The prefix is made before the tests start side by side: two first starts of wine at once race
# to make it, and the loser fails.
"$wine" wineboot --init >/dev/null 2>&1 || true
wineserver -w 2>/dev/null || true
# Wine draws its own fonts and leaves C:\windows\Fonts empty, where the window's offscreen
# platform (--screenshot) looks for font files, as on Windows: the build machine's DejaVu fonts
# go there.
if [ -d /usr/share/fonts/truetype/dejavu ]; then
    cp -n /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

velmarko="$build/cli/velmarko.exe"
echo "== velmarko.exe check examples/motor.vkf"
"$wine" "$velmarko" check "$root/examples/motor.vkf"

echo "== velmarko.exe check NUL: a device name is no file (exit 2)"
status=0
"$wine" "$velmarko" check NUL || status=$?
if [ "$status" != 2 ]; then
    echo "velmarko.exe check NUL exited $status, not 2" >&2
    exit 1
fi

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

    echo "== velmarko.exe read --tcp from a board of the Linux build"
    linux_velmarko="$root/build/cli/velmarko"
    if [ -x "$linux_velmarko" ]; then
        port=$((20000 + RANDOM % 20000))
        "$linux_velmarko" board --listen "127.0.0.1:$port" --format "$root/examples/motor.vkf" \
            >/dev/null 2>&1 &
        board_pid=$!
        trap 'kill $board_pid 2>/dev/null || true' EXIT
        sleep 1
        "$linux_velmarko" read -d "$docs" --format "$root/examples/motor.vkf" \
            --tcp "127.0.0.1:$port" --out "$build/read-linux.fmc"
        "$wine" "$build/cli/velmarko.exe" read "-d$(winepath -w "$docs")\\" \
            --format "$(winepath -w "$root/examples/motor.vkf")" --tcp "127.0.0.1:$port" \
            --out "$(winepath -w "$build/read-windows.fmc")"
        kill $board_pid 2>/dev/null || true
        trap - EXIT
        if ! cmp "$build/read-linux.fmc" "$build/read-windows.fmc"; then
            echo "velmarko.exe read a snapshot other than the Linux build's" >&2
            exit 1
        fi
        echo "the same snapshot as the Linux build's"
    else
        echo "skipped: no Linux build of velmarko in build/ (scripts/test.sh makes it)"
    fi

    echo "== the real window under wine: connected over TCP to a board of the Linux build, read"
    if [ -x "$linux_velmarko" ]; then
        "$root/scripts/deps.sh" xvfb xauth xdotool imagemagick tesseract-ocr
        "$root/tests/windows/real-window.sh" "$build/app/velmarkoset.exe" "$linux_velmarko" \
            "$root/examples/motor.vkf" "$build/velmarkoset-wine-window.png"
    else
        echo "skipped: no Linux build of velmarko in build/ (scripts/test.sh makes it)"
    fi

    echo "== installer"
    "$root/scripts/deps.sh" nsis
    version=$(sed -n 's/^project(velmarkoset VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    dist="$build/dist"
    rm -rf "$dist" && mkdir -p "$dist/examples"
    # What a user gets is stripped of its symbols.
    x86_64-w64-mingw32-strip -o "$dist/velmarkoset.exe" "$build/app/velmarkoset.exe"
    x86_64-w64-mingw32-strip -o "$dist/velmarko.exe" "$build/cli/velmarko.exe"
    cp "$root/examples/motor.vkf" "$dist/format.vkf"
    cp "$root"/examples/*.vkf "$root"/examples/*.json "$dist/examples/"
    setup="$build/velmarkoset-$version-setup.exe"
    makensis -V2 -DVERSION="$version" -DDIST="$dist" -DOUTFILE="$setup" \
        "$root/windows/velmarkoset.nsi"
    ls -l "$dist"/*.exe "$setup"

    echo "== installer under wine: silent install, the installed window's screenshot, uninstall"
    installed="$WINEPREFIX/drive_c/Program Files/Velmarko"
    "$wine" "$setup" /S
    wineserver -w
    for file in velmarkoset.exe velmarko.exe format.vkf uninstall.exe examples/motor.vkf; do
        if [ ! -f "$installed/$file" ]; then
            echo "the silent install put no $file under Program Files\\Velmarko" >&2
            exit 1
        fi
    done
    installed_shot="$build/velmarkoset-installed.png"
    rm -f "$installed_shot"
    (cd "$installed" && "$wine" ./velmarkoset.exe -platform offscreen \
        "-d$(winepath -w "$docs")\\" --screenshot "$(winepath -w "$installed_shot")" \
        >/dev/null 2>&1) || true
    if [ ! -s "$installed_shot" ]; then
        echo "the installed velmarkoset.exe drew no picture" >&2
        exit 1
    fi
    "$wine" "$installed/uninstall.exe" /S
    wineserver -w
    sleep 2 # the uninstaller removes itself from a copy that runs on
    if [ -e "$installed/velmarkoset.exe" ]; then
        echo "the uninstall left velmarkoset.exe behind" >&2
        exit 1
    fi
    echo "installed, drawn ($installed_shot) and removed again"
fi
echo "== Windows build and tests passed"
