#!/usr/bin/env bash
# Ends both programs on a real X server with the signals by which the system
# or the user ends a program (SIGTERM, SIGHUP, SIGINT: the interrupt key of
# the terminal they were started from) and checks that each ends through its
# normal shutdown: exit status 0, and for the console the values it writes at
# exit in the registry store, its earlier values kept, the store whole.
set -u
console="$1"
agent="$2"
# On an X server of its own: the other end-to-end tests find windows by their
# titles and would take these programs' windows for theirs.
source "$(dirname "$0")/own_x_server.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
[ -x "$console" ] && [ -x "$agent" ] || { echo "a program is not built"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }
command -v sqlite3 >/dev/null || { echo "sqlite3 missing"; exit 77; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
store="$XDG_CONFIG_HOME/muralto/registry.db"
source "$(dirname "$0")/registry_store.sh"
# The programs write beside themselves: copies in a program folder of their own.
cp "$console" "$work/muralto"
cp "$agent" "$work/Trayvo"
cp "$(dirname "$console")/muralto.xml" "$(dirname "$console")/banner.gif" "$work/" 2>/dev/null
printf '1|/tmp/a.jpg\r\n' >"$work/a.mrl"

# A store as the programs left it: switched on, an image set, the on-connect
# schedule (which changes nothing without a connection).
seed() {
    rm -rf "$XDG_CONFIG_HOME"
    new_store "$store" "cfg_Activate|4|X'01000000'" "cfg_FileInUse|1|CAST('$work/a.mrl' AS BLOB)" \
        "cfg_Action|4|X'04000000'"
}

stored() {
    sqlite3 "$store" "SELECT hex(data) FROM reg_value WHERE name = '$1'"
}

# Starts a program, waits for its own window (its title starts with $2), sends
# the signal and waits for the end; fails unless the exit status is 0.
end_by() {
    local program="$1" title="$2" signal="$3" wid=""
    # As from a terminal: a background job of a script starts with SIGINT
    # ignored, a program started from a terminal with its default action.
    MURALTO_DESKTOP=none env --default-signal=INT "$work/$program" >"$work/log" 2>&1 &
    pid=$!
    for _ in $(seq 1 150); do
        wid=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title" 2>/dev/null | head -1)
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || { echo "$program exited early"; cat "$work/log"; exit 1; }
        sleep 0.1
    done
    [ -n "$wid" ] || { echo "$program: no window within 15 s"; cat "$work/log"; exit 1; }
    kill "-$signal" "$pid"
    # A bound that allows a loaded machine.
    for _ in $(seq 1 200); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            local rc=$?
            pid=""
            [ "$rc" -eq 0 ] || { echo "$program ended by SIG$signal with status $rc"; cat "$work/log"; exit 1; }
            echo "$program ended by SIG$signal through its shutdown"
            return 0
        fi
        sleep 0.1
    done
    echo "$program still running 20 s after SIG$signal"; cat "$work/log"; exit 1
}

for signal in TERM HUP INT; do
    seed
    end_by muralto Muralto "$signal"
    [ -n "$(stored App_Width)" ] || { echo "the console's exit wrote no window placement"; exit 1; }
    [ "$(stored cfg_Action)" = "04000000" ] || { echo "cfg_Action changed: $(stored cfg_Action)"; exit 1; }
    [ "$(sqlite3 "$store" "SELECT data FROM reg_value WHERE name = 'Wallpaper'")" = "$work/wallpaper.bmp" ] ||
        { echo "the desktop value was not written"; exit 1; }
    [ "$(sqlite3 "$store" 'PRAGMA integrity_check')" = "ok" ] || { echo "store damaged"; exit 1; }

    seed
    end_by Trayvo 'Trayvo ' "$signal"
    [ "$(stored cfg_Action)" = "04000000" ] || { echo "cfg_Action changed: $(stored cfg_Action)"; exit 1; }
done
echo "both programs ended through their shutdown"
