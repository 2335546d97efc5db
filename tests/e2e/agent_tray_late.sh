#!/usr/bin/env bash
# Starts the agent on an X server of its own with no notification area, as at
# a log-in where the panel comes later, then starts one (trayer), and checks as
# the user meets it: the icon appears in it; the Minimizar button hides the
# window only while the icon is there; when the notification area ends, the
# window comes back; when it starts again, the icon is there again; and the
# icon's menu opens while the about box is open.
set -u
program="$1"
ping="$2"
source "$(dirname "$0")/lib.sh"
need_tools Xvfb trayer xdotool xwininfo sqlite3
work=$(mktemp -d)
pid="" tpid="" wpid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$tpid" ] && kill "$tpid" 2>/dev/null;
      [ -n "$wpid" ] && kill "$wpid" 2>/dev/null; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null; rm -rf "$work"' EXIT

# An X server of this test's own: a notification area on a shared one would
# take the icons of other tests' programs.
own_x_server 800x600 || exit 77

logs=("agent's output:$work/log")
ended_early="agent exited early"
main_window() { xdotool search --onlyvisible --name '^Trayvo ' 2>/dev/null | head -1; }
window_shown() { [ -n "$(main_window)" ]; }
window_away() { [ -z "$(main_window)" ]; }
start_tray() { trayer --SetDockType false >/dev/null 2>&1 & tpid=$!; }
# A key typed into the focused main window.
type_into_window() {
    local wid
    wid=$(main_window)
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key "$1"
}
visible_windows() { xdotool search --onlyvisible --class '^Trayvo$' 2>/dev/null | wc -l; }

source "$(dirname "$0")/agent_folder.sh"
agent_folder "$program" "$work"
MURALTO_DESKTOP=none "$work/Trayvo" >"$work/log" 2>&1 &
pid=$!
within 100 window_shown || fail "no window within 10 s"

# No notification area: Minimizar keeps the window reachable. Without a
# window manager a minimised window stays on the screen; the agent's asking
# to be minimised (WM_CHANGE_STATE) shows that it has handled the key.
"$ping" --await WM_CHANGE_STATE "$(main_window)" >"$work/watch" 2>&1 &
wpid=$!
watching() { grep -qs '^watching$' "$work/watch"; }
asked_or_away() { ! kill -0 "$wpid" 2>/dev/null || window_away; }
within 100 watching || fail "the minimise watch did not start"
type_into_window alt+m
within 100 asked_or_away || fail "the agent did not handle Minimizar"
window_shown || fail "the window went away with no icon to bring it back"
wait "$wpid" || fail "the agent did not ask to be minimised: $(cat "$work/watch")"
wpid=""

# The notification area starts after the agent: the icon appears in it.
start_tray
within 100 icon_docked || fail "no icon 10 s after the notification area started"
echo "icon docked: $(docked_icon)"
# Restore the window, then put it away into the icon.
type_into_window alt+m
within 30 window_shown || fail "the window did not come back"
# The X server told the agent of the notification area before the icon was
# docked: a press of the button puts the window away into the icon. (A key
# typed while the restored window is still being mapped again can be lost:
# it is typed again then.)
away=""
for _ in 1 2 3; do
    type_into_window alt+m
    within 10 window_away && { away=1; break; }
done
[ -n "$away" ] || fail "the window stays although the icon is shown"

# The notification area ends: the window comes back.
kill "$tpid"; wait "$tpid" 2>/dev/null; tpid=""
within 50 window_shown || fail "no icon and no window after the notification area ended"
echo "window back after the notification area ended"

# It starts again: the icon is there again.
start_tray
within 100 icon_docked || fail "no icon after the notification area started again"
echo "icon docked again: $(docked_icon)"

# The about box, from the window's own menu ("Sobre..." is its third entry).
wid=$(main_window)
xdotool windowfocus --sync "$wid" 2>/dev/null
menu_before=$(visible_windows)
xdotool mousemove --window "$wid" 200 60 click 3
within 50 test "$(visible_windows)" -gt "$menu_before" || fail "the window's menu did not open"
xdotool key Down Down Down Return
within 50 test "$(visible_windows)" -ge 2 || fail "no about box"
before=$(visible_windows)
# The icon's menu opens while the box is open.
xdotool mousemove --window "$(docked_icon)" 5 5 click 3
within 30 test "$(visible_windows)" -gt "$before" || fail "the icon's menu did not open while the about box is open"
echo "icon menu opened while the about box is open"
xdotool key Escape
kill "$pid"
wait "$pid" 2>/dev/null
pid=""
exit 0
