#!/usr/bin/env bash
# Builds everything and runs every test. With --sanitize the build uses AddressSanitizer and
# UndefinedBehaviorSanitizer (in its own build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
    build="$root/build-asan"
    options=(-DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON -DVK_WERROR=ON)
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1
fi
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
