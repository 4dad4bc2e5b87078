#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60). Any crash, hang or sanitizer report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$root/scripts/deps.sh"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVK_GUI=OFF -DVK_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
for fuzzer in "$build"/fuzz/*Fuzz; do
    name=$(basename "$fuzzer")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    echo "fuzzing $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -timeout=5 -max_len=8192 "$corpus" 2>"$build/$name.log" \
        || { tail -40 "$build/$name.log"; exit 1; }
done
echo "fuzzing: no crash"
