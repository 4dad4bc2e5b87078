#!/usr/bin/env bash
# Builds the tool and opens its window, with the board simulator on 127.0.0.1:10001 as its
# peer when no board is there, and a virtual USB board in the device list (VELMARKO_HID_SIM; set
# it empty to see the machine's real USB devices instead). Arguments go to the window (for
# instance -e, -fother.vkf, -dFOLDER, --screenshot FILE.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target velmarkoset velmarko
# The window takes its master copy of "format.vkf" from the folder it starts in.
run="$build/run"
mkdir -p "$run"
cp -p "$root/examples/motor.vkf" "$run/format.vkf"
if [ -z "${VELMARKO_HID_SIM+set}" ]; then
    cp -p "$root/examples/motor.vkf" "$root/examples/virtual-boards.json" "$run/"
    export VELMARKO_HID_SIM="$run/virtual-boards.json"
fi
cd "$run"
board_pid=
if ! (exec 3<>/dev/tcp/127.0.0.1/10001) 2>/dev/null; then
    "$build/cli/velmarko" board --listen 127.0.0.1:10001 --format "$run/format.vkf" &
    board_pid=$!
    trap '[ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null' EXIT
fi
"$build/app/velmarkoset" "$@"
