#!/usr/bin/env bash
# Starts the agent with a set of 2,500 checked pictures on an X server of its
# own with a window manager and a notification area (trayer), and uses the
# icon's menu as the user does: the right click opens it, the keys go to the
# second submenu of a thousand entries, which opens with its entries, and
# Return on its first entry applies that picture: the registry store then
# names it, at its position in the list.
set -u
program="$1"
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox trayer xdotool xwininfo sqlite3
work=$(mktemp -d)
pid="" tpid="" opid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$tpid" ] && kill "$tpid" 2>/dev/null;
      [ -n "$opid" ] && kill "$opid" 2>/dev/null; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null; rm -rf "$work"' EXIT

own_x_server 1024x768 || exit 77
openbox >/dev/null 2>&1 &
opid=$!
trayer --SetDockType false >/dev/null 2>&1 &
tpid=$!

logs=("agent's output:$work/log")
ended_early="agent exited early"
window_shown() { [ -n "$(xdotool search --onlyvisible --name '^Trayvo ' 2>/dev/null | head -1)" ]; }
# The agent's windows shown on the screen: the main window and each menu open.
shown_windows() { xwininfo -root -children 2>/dev/null | grep -c '("Trayvo" "Trayvo")'; }
more_windows_than() { [ "$(shown_windows)" -gt "$1" ]; }
store_value() { sqlite3 "$XDG_CONFIG_HOME/muralto/registry.db" "SELECT $2 FROM reg_value WHERE name = '$1'"; }

source "$(dirname "$0")/agent_folder.sh"
agent_folder "$program" "$work"
mkdir -p "$work/fotos"
for i in $(seq 0 2499); do printf '1|%s/fotos/f%d.jpg\r\n' "$work" "$i"; done >"$work/set.mrl"
cp "$(dirname "$0")/../fixtures/pictures/photo.jpg" "$work/fotos/f1000.jpg"
sqlite3 "$XDG_CONFIG_HOME/muralto/registry.db" \
    "INSERT INTO reg_value VALUES('$MURALTO_KEY','cfg_FileInUse',1,CAST('$work/set.mrl' AS BLOB));"
MURALTO_DESKTOP=none "$work/Trayvo" >"$work/log" 2>&1 &
pid=$!
within 150 window_shown || fail "no window within 15 s"
within 100 icon_docked || fail "no icon in the notification area within 10 s"

before=$(shown_windows)
xdotool mousemove --window "$(docked_icon)" 5 5 click 3
within 50 more_windows_than "$before" || fail "the icon's menu did not open"
with_menu=$(shown_windows)
# Atualizar, Restaurar, Sobre..., Sair, "1 - 1000", then "1001 - 2000",
# whose submenu Right opens.
xdotool key Down Down Down Down Down Down Right
within 50 more_windows_than "$with_menu" || fail "the submenu did not open"
echo "submenu opened"
xdotool key Down Return
applied() { [ "$(store_value cfg_CurrentIMG 'CAST(data AS TEXT)')" = "$work/fotos/f1000.jpg" ]; }
within 150 applied ||
    fail "the chosen picture was not applied: cfg_CurrentIMG is '$(store_value cfg_CurrentIMG 'CAST(data AS TEXT)')'"
[ "$(store_value cfg_CurrentImgPos 'hex(data)')" = "E8030000" ] ||
    fail "the picture's position is not 1000: $(store_value cfg_CurrentImgPos 'hex(data)')"
[ -s "$work/wallpaper.bmp" ] || fail "no wallpaper made"
echo "the first entry of the second submenu applied"
kill "$pid"
wait "$pid" 2>/dev/null
pid=""
exit 0
