#!/usr/bin/env bash
# Starts the console offline on a real X server and checks, once its main
# window is shown and the program has come back to its loop (it answers the
# window manager's ping), that no OpenGL driver is mapped into the process
# (read from /proc) and that no browser-engine process runs: an offline start
# needs neither. Then ends it.
set -u
program="$1"
ping="$2"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
cp "$program" "$work/muralto"
cp "$(dirname "$program")/libmuralto_browser.so" "$(dirname "$program")/muralto.xml" "$(dirname "$program")/banner.gif" \
    "$work/" 2>/dev/null

# A fresh registry store: the connection type "none", so the start is offline.
MURALTO_DESKTOP=none "$work/muralto" >"$work/log" 2>&1 &
pid=$!
# Its own window: other end-to-end tests show consoles on the same X server.
# Found once and kept: a search meets the windows that other tests' programs
# close meanwhile and now and then finds nothing.
wid=""
for _ in $(seq 1 200); do
    wid=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Muralto' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "console exited early"; cat "$work/log"; exit 1; }
    sleep 0.05
done
[ -n "$wid" ] || { echo "no console window within 10 s"; exit 1; }
# What the start loads has been loaded once the program has handled the
# events that came with its window: it then answers a ping from its loop.
"$ping" "$wid" || { echo "the console did not come back to its loop"; cat "$work/log"; exit 1; }
# The toolkit links the GL dispatch libraries (libGLX, libEGL) into every
# program; a driver is a vendor library behind them (libGLX_mesa, ...), a DRI
# driver, or the compiler library the software driver brings.
drivers=$(grep -oE '/[^ ]*/(libGLX_|libEGL_|libLLVM)[^/ ]*\.so[^ ]*|/[^ ]*/dri/[^ ]*' "/proc/$pid/maps" | sort -u)
if [ -n "$drivers" ]; then
    echo "the offline start loaded OpenGL:"
    echo "$drivers"
    exit 1
fi
echo "no OpenGL driver in the process"
if pgrep -P "$pid" -f QtWebEngineProcess >/dev/null; then
    echo "a browser-engine process runs after an offline start"
    exit 1
fi
echo "no browser-engine process"
