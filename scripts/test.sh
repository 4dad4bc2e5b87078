#!/usr/bin/env bash
# Builds everything and runs every test. With --sanitize the build uses AddressSanitizer and
# UndefinedBehaviorSanitizer (in its own build folder); with --tsan only the HID layer's tests are
# built and run, under ThreadSanitizer, in their own build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_WERROR=ON)
targets=()
selection=()
if [ "${1:-}" = "--sanitize" ]; then
    build="$root/build-asan"
    options=(-DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON -DVK_WERROR=ON)
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1
elif [ "${1:-}" = "--tsan" ]; then
    build="$root/build-tsan"
    options=(-DCMAKE_BUILD_TYPE=Debug -DVK_TSAN=ON -DVK_WERROR=ON)
    targets=(--target hid_core_tests hid_qt_tests hid_hidapi_tests hid_simulated_tests
             hid_simulated_qt_tests)
    selection=(-R "^hid_")
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
fi
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "${selection[@]}"
