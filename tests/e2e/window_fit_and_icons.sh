#!/usr/bin/env bash
# Both programs on an X server of their own with a 1024 x 768 screen and a
# window manager, measured as the X server has their windows: the console's
# window at its designed size lies inside the screen; a stored 760 x 540 comes
# up as stored; a place stored off the screen comes up inside it; closed while
# maximised, the console stores its normal size and state 2; the windows of the
# console and of the agent carry the program's icon (_NET_WM_ICON).
set -u
console="$1"
agent="$2"
source "$(dirname "$0")/lib.sh"
need_tools Xvfb xdotool xwininfo xprop sqlite3 openbox
work=$(mktemp -d)
pid=""
trap 'stop_program; [ -n "$wm" ] && kill "$wm" 2>/dev/null; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"

# The X server, on the first free display it finds.
own_x_server 1024x768 || exit 1
start_window_manager

# The programs write beside themselves: copies in a program folder of their own.
cp "$console" "$work/muralto"
cp "$agent" "$work/Trayvo"
cp "$(dirname "$console")/muralto.xml" "$(dirname "$console")/banner.gif" "$work/" 2>/dev/null

source "$(dirname "$0")/registry_store.sh"
new_store "$XDG_CONFIG_HOME/muralto/registry.db" "cfg_theme|1|CAST('Natureza' AS BLOB)" || exit 1

# Starts a program and waits for its shown window whose name starts with the
# given text; sets wid.
start() {
    local name="$1"
    shift
    MURALTO_DESKTOP=none "$@" >"$work/log" 2>&1 &
    pid=$!
    wid=""
    for _ in $(seq 1 150); do
        wid=$(xdotool search --onlyvisible --name "^$name" 2>/dev/null | head -1)
        [ -n "$wid" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "$name exited early"; cat "$work/log"; exit 1; }
        sleep 0.1
    done
    echo "no $name window within 15 s"; cat "$work/log"; exit 1
}

# The window's geometry as the X server has it, frame included: x y width height.
geometry() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
        /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
    echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0})) $w $h ${t:-0}"
}

# A 32-bit value as the store holds it (little-endian bytes).
stored_int() {
    local hex
    hex=$(sqlite3 "$XDG_CONFIG_HOME/muralto/registry.db" "SELECT hex(data) FROM reg_value WHERE name='$1'")
    [ ${#hex} -eq 8 ] || { echo "?"; return; }
    echo $((16#${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2}))
}
store_int() {
    local v
    v=$(printf '%08X' "$2")
    sqlite3 "$XDG_CONFIG_HOME/muralto/registry.db" \
        "INSERT OR REPLACE INTO reg_value VALUES('$MURALTO_KEY','$1',4,X'${v:6:2}${v:4:2}${v:2:2}${v:0:2}');"
}

# Waits until the window's client width passes the given test; sets cw.
wait_width() {
    for _ in $(seq 1 50); do
        read -r _ _ _ _ cw _ _ <<<"$(geometry "$wid")"
        [ "$cw" "$1" "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

has_icon() {
    xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -q '^_NET_WM_ICON(CARDINAL) = '
}

# The window's geometry once the window manager has framed it and the X
# server reports the same one twice in a row (the program may still place or
# size it just after it shows), at most 15 s.
settled_geometry() {
    local last="" now
    for _ in $(seq 1 150); do
        now=$(geometry "$1")
        [ -n "$last" ] && [ "$now" = "$last" ] && [ "${now##* }" -gt 0 ] && break
        last=$now
        sleep 0.1
    done
    echo "$now"
}

failed=0

# The designed size, first start.
start Muralto "$work/muralto"
read -r x y w h _ _ _ <<<"$(settled_geometry "$wid")"
echo "console window at $x,$y, $w x $h on a 1024 x 768 screen"
if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt 1024 ] || [ $((y + h)) -gt 768 ]; then
    echo "the console's window is not inside the screen"; failed=1
fi
if has_icon "$wid"; then echo "console window has _NET_WM_ICON"; else echo "no _NET_WM_ICON on the console's window"; failed=1; fi
stop_program

# A stored size.
sqlite3 "$XDG_CONFIG_HOME/muralto/registry.db" \
    "INSERT OR REPLACE INTO reg_value VALUES('$MURALTO_KEY','App_Width',4,X'F8020000');
     INSERT OR REPLACE INTO reg_value VALUES('$MURALTO_KEY','App_Height',4,X'1C020000');" || exit 1
start Muralto "$work/muralto"
for _ in $(seq 1 150); do
    read -r x y _ _ w h _ <<<"$(geometry "$wid")"
    [ "$w" -eq 760 ] && [ "$h" -eq 540 ] && break
    sleep 0.1
done
echo "with 760 x 540 stored: $w x $h"
[ "$w" -eq 760 ] && [ "$h" -eq 540 ] || { echo "the stored size was not applied as stored"; failed=1; }
stop_program

# A place stored off the screen: inside the screen, the title bar on it.
store_int App_Left 1500
store_int App_Top 700
start Muralto "$work/muralto"
read -r x y w h cw ch _ <<<"$(settled_geometry "$wid")"
echo "with 1500, 700 stored: at $x,$y, $w x $h, client $cw x $ch"
if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt 1024 ] || [ $((y + h)) -gt 768 ]; then
    echo "a place stored off the screen was not moved inside it"; failed=1
fi
[ "$cw" -eq 760 ] && [ "$ch" -eq 540 ] || { echo "the stored size changed with the place"; failed=1; }
stop_program

# Closed while maximised: the normal size is stored, with the maximised state.
store_int App_Left 100
store_int App_Top 100
start Muralto "$work/muralto"
read -r x y _ _ _ _ t <<<"$(settled_geometry "$wid")"
# A double click on the title bar maximises, as the user does it.
xdotool mousemove --sync $((x + 300)) $((y + t / 2)) click --repeat 2 --delay 80 1
wait_width -gt 900 || { echo "the console's window did not maximise ($cw wide)"; failed=1; }
stop_program
echo "closed maximised: stored $(stored_int App_Width) x $(stored_int App_Height) at $(stored_int App_Left),$(stored_int App_Top), state $(stored_int App_WindowState)"
[ "$(stored_int App_Width)" = 760 ] && [ "$(stored_int App_Height)" = 540 ] ||
    { echo "closed maximised, the console did not store its normal size"; failed=1; }
[ "$(stored_int App_WindowState)" = 2 ] || { echo "the maximised state was not stored"; failed=1; }
# Started again it is maximised; its normal size is the stored one.
start Muralto "$work/muralto"
wait_width -gt 900 || { echo "started again, the window is not maximised ($cw wide)"; failed=1; }
read -r x y _ _ _ _ t <<<"$(settled_geometry "$wid")"
xdotool mousemove --sync $((x + 300)) $((y + t / 2)) click --repeat 2 --delay 80 1
wait_width -lt 900 || { echo "the window did not come back from maximised"; failed=1; }
read -r x y w h cw ch _ <<<"$(geometry "$wid")"
echo "back from maximised: at $x,$y, $w x $h, client $cw x $ch"
[ "$cw" -eq 760 ] && [ "$ch" -eq 540 ] || { echo "back from maximised the window is not its stored size"; failed=1; }
stop_program

# The agent, switched on with the on-connect schedule.
sqlite3 "$XDG_CONFIG_HOME/muralto/registry.db" \
    "INSERT OR REPLACE INTO reg_value VALUES('$MURALTO_KEY','cfg_Activate',4,X'01000000');
     INSERT OR REPLACE INTO reg_value VALUES('$MURALTO_KEY','cfg_Action',4,X'04000000');" || exit 1
start 'Trayvo ' "$work/Trayvo"
if has_icon "$wid"; then echo "agent window has _NET_WM_ICON"; else echo "no _NET_WM_ICON on the agent's window"; failed=1; fi
stop_program
exit "$failed"
