#!/usr/bin/env bash
# Starts the console program on a real X server and checks that its main window
# appears with the caption "Muralto"; then ends it.
set -u
program="$1"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
# The console writes beside itself: run a copy from a program folder of its own.
cp "$program" "$work/muralto"
cp "$(dirname "$program")/muralto.xml" "$(dirname "$program")/banner.gif" "$work/" 2>/dev/null
MURALTO_DESKTOP=none "$work/muralto" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Muralto'; then
        echo "window shown"
        exit 0
    fi
    kill -0 "$pid" 2>/dev/null || { echo "console exited early"; cat "$work/log"; exit 1; }
    sleep 0.1
done
echo "no window within 10 s"; cat "$work/log"; exit 1
