#!/usr/bin/env bash
# Starts the agent program on a real X server from a program folder of its own,
# with the agent switched on, a theme chosen and the on-connect schedule, which
# never changes anything without a connection (as the console would store
# them), checks that its window "Trayvo ..." appears, then ends it through the
# Sair entry of its pop-up menu and checks that it ends cleanly.
set -u
program="$1"
# On an X server of its own: the console's end-to-end tests run at the same
# time, and a window of theirs over the agent's would take its right click.
source "$(dirname "$0")/own_x_server.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }
command -v sqlite3 >/dev/null || { echo "sqlite3 missing"; exit 77; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "$0")/agent_folder.sh"
agent_folder "$program" "$work"
MURALTO_DESKTOP=none "$work/Trayvo" >"$work/log" 2>&1 &
pid=$!
wid=""
for _ in $(seq 1 100); do
    wid=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Trayvo ' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "agent exited early"; cat "$work/log"; exit 1; }
    sleep 0.1
done
[ -n "$wid" ] || { echo "no window within 10 s"; cat "$work/log"; exit 1; }
echo "window shown: $(xdotool getwindowname "$wid")"
# The window's own pop-up menu, then its Sair entry by its mnemonic.
shown() { xdotool search --all --onlyvisible --pid "$pid" '' 2>/dev/null | wc -l; }
before=$(shown)
xdotool mousemove --window "$wid" 200 60 click 3
for _ in $(seq 1 50); do
    [ "$(shown)" -gt "$before" ] && break
    sleep 0.1
done
[ "$(shown)" -gt "$before" ] || { echo "no pop-up menu within 5 s"; cat "$work/log"; exit 1; }
xdotool key s
for _ in $(seq 1 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        rc=$?
        pid=""
        [ "$rc" -eq 0 ] || { echo "agent ended with $rc"; cat "$work/log"; exit 1; }
        echo "ended through Sair"
        exit 0
    fi
    sleep 0.1
done
echo "agent still running 5 s after Sair"; cat "$work/log"; exit 1
