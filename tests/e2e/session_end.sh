#!/usr/bin/env bash
# Ends the desktop session through a real X session manager (as a log-out
# does: save for a shutdown, then die) while the programs run on an X server
# of their own, and checks as the user meets it that each program is gone
# within a bound that allows a loaded machine, through its normal shutdown:
# the agent with its window shown and with its about box open, the console
# with its window shown (its values written at exit, no question asked). Then
# chooses Sair in the agent's icon menu while its about box is open, and
# checks that the agent ends at once, the box with it.
#
# Usage: session_end.sh CONSOLE AGENT SESSION_MANAGER
set -u
console="$1"
agent="$2"
manager="$3"
source "$(dirname "$0")/own_x_server.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
source "$(dirname "$0")/lib.sh"
need_tools xdotool xwininfo sqlite3 trayer
[ -x "$console" ] && [ -x "$agent" ] && [ -x "$manager" ] || { echo "a program is not built"; exit 77; }
work=$(mktemp -d)
pid="" smpid="" tpid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$smpid" ] && kill "$smpid" 2>/dev/null;
      [ -n "$tpid" ] && kill "$tpid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
store="$XDG_CONFIG_HOME/muralto/registry.db"
source "$(dirname "$0")/registry_store.sh"
cp "$console" "$work/muralto"
cp "$agent" "$work/Trayvo"
cp "$(dirname "$agent")/muralto.xml" "$(dirname "$agent")/banner.gif" "$work/" 2>/dev/null
printf '1|/tmp/a.jpg\r\n' >"$work/a.mrl"
# The whole wait for a program to end after it was asked to: a loaded machine
# may be slow, a program that waits for an answer never ends.
bound=20

logs=("program:$work/log" "session manager:$work/sm.log")
seed() {
    rm -rf "$XDG_CONFIG_HOME"
    new_store "$store" "cfg_Activate|4|X'01000000'" "cfg_FileInUse|1|CAST('$work/a.mrl' AS BLOB)" \
        "cfg_Action|4|X'04000000'"
}
stored() { sqlite3 "$store" "SELECT hex(data) FROM reg_value WHERE name = '$1'"; }
more_windows_than() { [ "$(windows_of '' | wc -l)" -gt "$1" ]; }
gone() { ! running; }

# A session manager of its own for each run; the program registers with it.
start_session() {
    rm -f "$work/sm-id"
    "$manager" "$work/sm-id" >"$work/sm.log" 2>&1 &
    smpid=$!
    within 50 test -s "$work/sm-id" || fail "the session manager did not start"
    export SESSION_MANAGER
    SESSION_MANAGER=$(cat "$work/sm-id")
}
# Starts a program of the session and waits for its window (title $2).
start_program() {
    MURALTO_DESKTOP=none "$work/$1" >"$work/log" 2>&1 &
    pid=$!
    within 600 has_window "^$2" || fail "$1: no window within 60 s"
    within 100 grep -q '^registered' "$work/sm.log" || fail "$1 did not register with the session manager"
}
# Ends the session and checks that the program is gone through its shutdown.
end_session() {
    kill -USR1 "$smpid"
    within $((bound * 10)) gone || fail "$1 still running $bound s after the session ended"
    wait "$pid"
    local rc=$?
    pid=""
    [ "$rc" -eq 0 ] || fail "$1 ended with status $rc at the session's end"
    grep -q '^saved$' "$work/sm.log" || fail "$1 did not save for the session's end"
    within 50 grep -q '^session ended' "$work/sm.log" || fail "the session manager did not see $1 leave"
    wait "$smpid" 2>/dev/null
    smpid=""
    echo "$1 ended with the session ($2)"
}
# The about box from the agent window's own menu ("Sobre..." is its third entry).
open_about_box() {
    local wid
    wid=$(windows_of '^Trayvo ' | head -1)
    xdotool windowfocus --sync "$wid" 2>/dev/null
    local before
    before=$(windows_of '' | wc -l)
    xdotool mousemove --window "$wid" 200 60 click 3
    within 50 more_windows_than "$before" || fail "the window's menu did not open"
    xdotool key Down Down Down Return
    # The menu closes, the box comes: the window and the box are shown.
    sleep 0.5
    within 50 more_windows_than 1 || fail "no about box"
}

# The agent with its window shown.
seed
start_session
start_program Trayvo 'Trayvo '
end_session Trayvo "window shown"

# The agent with its about box open.
seed
start_session
start_program Trayvo 'Trayvo '
open_about_box
end_session Trayvo "about box open"

# The console with its window shown: it asks nothing and writes its values.
seed
start_session
start_program muralto Muralto
end_session muralto "window shown"
[ -n "$(stored App_Width)" ] || fail "the console's exit wrote no window placement"
[ "$(sqlite3 "$store" "SELECT data FROM reg_value WHERE name = 'Wallpaper'")" = "$work/wallpaper.bmp" ] ||
    fail "the console's exit did not write the desktop value"

# Sair in the icon's menu while the about box is open: the agent ends at once.
unset SESSION_MANAGER
trayer --SetDockType false >/dev/null 2>&1 &
tpid=$!
seed
MURALTO_DESKTOP=none "$work/Trayvo" >"$work/log" 2>&1 &
pid=$!
within 600 has_window '^Trayvo ' || fail "Trayvo: no window within 60 s"
within 100 icon_docked || fail "no icon in the notification area within 10 s"
open_about_box
before=$(windows_of '' | wc -l)
xdotool mousemove --window "$(docked_icon)" 5 5 click 3
within 50 more_windows_than "$before" || fail "the icon's menu did not open"
xdotool key s
within $((bound * 10)) gone || fail "the agent still runs $bound s after Sair with its about box open"
wait "$pid"
rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "the agent ended with status $rc after Sair"
echo "Trayvo ended through Sair with its about box open"
echo "both programs ended with the session"
