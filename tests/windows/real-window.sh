#!/usr/bin/env bash
# The Windows window as a user meets it under wine: velmarkoset.exe opens on a virtual X display
# (Xvfb, no window manager), the user picks "Tcp connection", types an endpoint where nobody
# listens and presses "Connect" (the status line says "Cannot connect"), then the endpoint of a
# board that the Linux build's `velmarko board` runs on this machine; the format file asks for a
# read on connect, so the window reads the board. Passes when the board answered the window's
# read requests and the status line says "Read N blocks"; the screenshot is kept.
#
# Usage: tests/windows/real-window.sh VELMARKOSET_EXE LINUX_VELMARKO FORMAT.vkf SHOT.png
# WINEPREFIX comes from the caller (scripts/windows.sh). Needs Xvfb, xdotool, ImageMagick's
# import and tesseract.
set -euo pipefail
exe=$1
velmarko=$2
format=$3
shot=$4
wine=$(command -v wine64 || command -v wine)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmarkoset-wine-window.XXXXXX")
pids=()
finish() {
    wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "the window under wine: $*" >&2
    [ -f "$work/board.log" ] && tail -n 5 "$work/board.log" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$shot" 2>/dev/null &&
        echo "what the display showed: $shot" >&2
    exit 1
}

# A wine server left from the steps before (without a display) would keep the window off this
# display: the window starts with a server of its own.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# A display of its own: Xvfb picks a free number and says it.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# The board, on a free port, saying each request and answer.
"$velmarko" board --listen 127.0.0.1:0 --format "$format" --verbose >"$work/board.log" 2>&1 &
pids+=($!)
port=
for _ in $(seq 50); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/board.log")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the board did not start"

mkdir -p "$work/docs"
cp "$format" "$work/docs/format.vkf"
"$wine" "$exe" "-d$(winepath -w "$work/docs")\\" >"$work/window.log" 2>&1 &
disown # ended with the wine server at the end, without a word of the shell's
window=
for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name "." 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || fail "no window opened within 60 s"
sleep 2 # the form is laid out after the window shows
eval "$(xdotool getwindowgeometry --shell "$window")"
# Without a window manager the window has no frame: its client area starts below the menu bar.
# The controls sit where the window's design puts them.
menu=20
click() { xdotool mousemove $((X + $1)) $((Y + menu + $2)) click 1; sleep 0.5; }
click $((24 + 120)) $((8 + 11)) # the device list; the next entry is "Tcp connection"
xdotool key Down
sleep 1
# The status line, as read off the screen.
status_line() {
    import -window "$window" -crop "400x24+0+$((HEIGHT - 24))" png:- |
        tesseract stdin stdout 2>/dev/null | tr -s ' \n' ' '
}
endpoint() {
    click $((206 + 77)) $((72 + 11)) # the endpoint field
    xdotool key ctrl+a type "$1"
    click $((291 + 48)) $((8 + 14)) # "Connect"
}
# First a port where nobody listens (port 1): the window says so and stays unconnected.
endpoint 127.0.0.1:1
status=
for _ in $(seq 30); do
    sleep 1
    status=$(status_line)
    printf '%s' "$status" | grep -q 'Cannot connect' && break
done
echo "status line: $status"
printf '%s' "$status" | grep -q 'Cannot connect' ||
    fail "a refused connection is not said on the status line (\"$status\")"
! grep -q '^connection from' "$work/board.log" || fail "the board was connected to"

# Then the board.
endpoint "127.0.0.1:$port"

# The read ends when the board has answered every request and no new one comes.
for _ in $(seq 60); do
    sleep 1
    requests=$(grep -c '^request' "$work/board.log" || true)
    answers=$(grep -c '^answer' "$work/board.log" || true)
    if [ "$requests" -gt 0 ] && [ "$requests" = "$answers" ]; then
        sleep 2
        [ "$(grep -c '^request' "$work/board.log" || true)" = "$requests" ] && break
    fi
done
grep -q '^connection from' "$work/board.log" || fail "the window never connected to the board"
[ "$requests" -gt 0 ] || fail "the window sent the board no request"
import -window "$window" "$shot"
status=$(status_line)
echo "status line: $status"
printf '%s' "$status" | grep -Eq 'Read [0-9]+ blocks' ||
    fail "the status line says no read (\"$status\")"
echo "connected to 127.0.0.1:$port, $requests requests answered; the window: $shot"
