#!/usr/bin/env bash
# Starts the console offline with an image set in use, as an ordinary user (the
# browser engine does not run as root with its sandbox on), and counts the
# browser-engine processes from /proc: none after the start (loading the set
# shows the browser page for a moment), none after the first Tab moves onto a
# browser button of the tool bar, and the engine's processes once the user
# opens the browser page from the Navegador menu. Then ends it.
#
# Usage: console_engine_on_demand.sh PROGRAM (beside it libmuralto_browser.so)
set -u
program="$1"
source "$(dirname "$0")/own_x_server.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }
command -v sqlite3 >/dev/null || { echo "sqlite3 missing"; exit 77; }
[ -f "$(dirname "$program")/libmuralto_browser.so" ] || { echo "the browser module is not built"; exit 77; }
work=$(mktemp -d)
chmod 755 "$work"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# The user the console runs as: the ordinary user muser where it exists; as
# root without it, the engine runs only with its sandbox switched off.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if id muser >/dev/null 2>&1 && command -v setpriv >/dev/null; then
        as_user=(setpriv --reuid=muser --regid=muser --init-groups --)
    else
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
fi

mkdir -p "$work/program" "$work/home" "$work/config/muralto"
cp "$program" "$work/program/muralto"
cp "$(dirname "$program")/libmuralto_browser.so" "$(dirname "$program")/muralto.xml" \
    "$(dirname "$program")/banner.gif" "$work/program/" 2>/dev/null
printf '1|/tmp/a.jpg\r\n0|/tmp/b.jpg\r\n' >"$work/a.mrl"
# The registry store: the image set in use, the connection type "none" (offline).
source "$(dirname "$0")/registry_store.sh"
new_store "$work/config/muralto/registry.db" "cfg_FileInUse|1|CAST('$work/a.mrl' AS BLOB)" \
    "cfg_ConType|4|X'00000000'" || exit 1
if [ ${#as_user[@]} -gt 0 ]; then
    # The X server's key, readable by the user.
    if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
        cp "$XAUTHORITY" "$work/xauth"
        export XAUTHORITY="$work/xauth"
    fi
    chown -R muser:muser "$work"
fi

HOME="$work/home" XDG_CONFIG_HOME="$work/config" MURALTO_DESKTOP=none "${as_user[@]}" "$work/program/muralto" \
    >"$work/log" 2>&1 &
pid=$!

# The browser-engine processes below the console, and their resident memory.
engine_processes() {
    local p parent count=0
    for p in $(pgrep -x QtWebEngineProc); do
        parent=$p
        while [ -n "$parent" ] && [ "$parent" != 1 ] && [ "$parent" != 0 ]; do
            if [ "$parent" = "$pid" ]; then
                count=$((count + 1))
                break
            fi
            parent=$(awk '{print $4}' "/proc/$parent/stat" 2>/dev/null)
        done
    done
    echo "$count"
}
resident_kb() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null; }
# No engine process for the next seconds (longer than one pass of the
# connection watcher, which brings the list back to the front).
expect_no_engine() {
    local n end=$((SECONDS + 6))
    while [ "$SECONDS" -lt "$end" ]; do
        n=$(engine_processes)
        [ "$n" -eq 0 ] || { echo "$1: $n browser-engine processes run"; tail -20 "$work/log"; exit 1; }
        kill -0 "$pid" 2>/dev/null || { echo "console exited early"; cat "$work/log"; exit 1; }
        sleep 0.1
    done
    echo "$1: no browser-engine process (console $(resident_kb) kB resident)"
}

window=""
for _ in $(seq 1 200); do
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Muralto.*a\.mrl' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "console exited early"; cat "$work/log"; exit 1; }
    sleep 0.05
done
[ -n "$window" ] || { echo "no console window with the image set within 10 s"; cat "$work/log"; exit 1; }
expect_no_engine "after the start with the image set"

# Keys typed into the console's window, through the X server's keyboard.
type_keys() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers --delay 100 "$@"
}
type_keys Tab
expect_no_engine "after the first Tab"

# The user opens the browser page: Navegador, Browser (the one but last item).
type_keys alt+n Up Up Return
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(engine_processes)" -gt 0 ] && break
    kill -0 "$pid" 2>/dev/null || { echo "console exited early"; cat "$work/log"; exit 1; }
    sleep 0.1
done
n=$(engine_processes)
[ "$n" -gt 0 ] || { echo "the browser page was opened and no engine process started within 30 s"; tail -20 "$work/log"; exit 1; }
echo "the browser page opened: $n browser-engine processes (console $(resident_kb) kB resident)"
exit 0
