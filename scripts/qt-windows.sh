#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows once, for the Windows build of the window: Debian 12's own
# qt6-base source (the version the Linux build uses) cross-compiled with MinGW-w64 as static
# libraries (Core, Gui, Widgets, Network, Test; the windows and offscreen platform plugins and the
# Windows styles; no OpenGL, D-Bus, SQL or ICU), with Debian's own host tools (moc, rcc, uic).
# It takes about an hour on two idle cores and says how long it took.
#
# Usage: scripts/qt-windows.sh [PREFIX]
#   PREFIX: where Qt goes; default ~/.cache/velmarko/qt6-mingw-6.4.2. A PREFIX that already
#   holds a finished build is left as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=6.4.2
debian_version=6.4.2+dfsg-10
prefix=${1:-"${XDG_CACHE_HOME:-$HOME/.cache}/velmarko/qt6-mingw-$version"}
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] && [ -f "$prefix/.complete" ]; then
    echo "Qt for Windows is ready in $prefix"
    exit 0
fi
"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix cmake ninja-build qt6-base-dev \
    qt6-base-dev-tools dpkg-dev xz-utils
start=$(date +%s)
work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial"
cd "$work"

# The source package from Debian's own archive, without touching the machine's apt sources.
cat > apt/sources.list <<'LIST'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST
apt_options=(-o Dir::Etc::sourcelist="$work/apt/sources.list" -o Dir::Etc::sourceparts=-
             -o Dir::State::Lists="$work/apt/lists")
apt-get "${apt_options[@]}" update -qq
apt-get "${apt_options[@]}" source --download-only "qt6-base=$debian_version"
tar xf "qt6-base_${version}+dfsg.orig.tar.xz"
src="$work/qtbase-everywhere-src-$version"

# Debian's source has no Wintab header (the Wacom tablet interface): the Windows platform plugin
# is built without its Wintab support; pens still arrive through the pointer messages.
windows="$src/src/plugins/platforms/windows"
sed -i 's|^#if QT_CONFIG(tabletevent)$|#if 0 // no wintab header in the source|' \
    "$windows/qwindowscontext.cpp"
perl -0pi -e 's/#if QT_CONFIG\(tabletevent\)\n#  include "qwindowstabletsupport.h"\n#endif\n//' \
    "$windows/qwindowspointerhandler.cpp"
sed -i 's/^qt_internal_extend_target(QWindowsIntegrationPlugin CONDITION QT_FEATURE_tabletevent$/qt_internal_extend_target(QWindowsIntegrationPlugin CONDITION FALSE/' \
    "$windows/CMakeLists.txt"
sed -i 's/^qt_internal_extend_target(QWindowsDirect2DIntegrationPlugin CONDITION QT_FEATURE_tabletevent$/qt_internal_extend_target(QWindowsDirect2DIntegrationPlugin CONDITION FALSE/' \
    "$src/src/plugins/platforms/direct2d/CMakeLists.txt"
# Without OpenGL, one file of the Windows plugin still reaches for the dynamic OpenGL loader.
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$windows/qwindowswindow.cpp"

cmake -G Ninja -S "$src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_vulkan=OFF >/dev/null
cmake --build "$work/build" --parallel "$(nproc)"
cmake --install "$work/build" >/dev/null
touch "$prefix/.complete"
rm -rf "$work"
echo "Qt $version for Windows built into $prefix in $(( ($(date +%s) - start) / 60 )) min"
