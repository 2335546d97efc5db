#!/usr/bin/env bash
# Applies a web picture as the user does and, while a server trickles it,
# picks another entry of the image set with a key typed into the console's
# window: once the picture is on the desktop, the store names the entry that
# was applied and its place in the list, not the one selected at the end.
# Needs a network interface that is up (the "high speed" connection type's
# online test).
#
# Usage: applied_entry.sh CONSOLE PICTURE
set -u
console="$1"
picture="$2"
source "$(dirname "$0")/own_x_server.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
source "$(dirname "$0")/lib.sh"
need_tools xdotool xprop sqlite3 openbox
[ -x "$console" ] && [ -f "$picture" ] || { echo "the program or the picture is missing"; exit 77; }
ip -4 -o addr show scope global 2>/dev/null | grep -q inet || { echo "no network interface is up"; exit 77; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3
work=$(mktemp -d)
pid="" site=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; for p in $site $wm; do kill "$p" 2>/dev/null; done;
      rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
store="$XDG_CONFIG_HOME/muralto/registry.db"
source "$(dirname "$0")/registry_store.sh"

logs=("console's output:$work/log" "site's log:$work/site.log")
stored() { sqlite3 "$store" "SELECT CAST(data AS TEXT) FROM reg_value WHERE name = '$1'" 2>/dev/null; }
stored_number() { sqlite3 "$store" "SELECT hex(data) FROM reg_value WHERE name = '$1'" 2>/dev/null; }

start_window_manager || fail "the window manager did not start"

# The site: the settings file, and a whole picture that takes about eight
# seconds to come.
mkdir -p "$work/program"
start_slow_site "$(dirname "$console")/muralto.xml" "$picture" || fail "the site did not start"

cp "$console" "$work/program/muralto"
cp "$work/settings.xml" "$work/program/muralto.xml"
cp "$(dirname "$console")/banner.gif" "$work/program/" 2>/dev/null
url="http://$host/pics/slow.jpg"
printf '1|/tmp/a.jpg\r\n1|%s\r\n' "$url" >"$work/program/a.mrl"

new_store "$store" "cfg_FileInUse|1|CAST('$work/program/a.mrl' AS BLOB)" "cfg_ConType|4|X'04000000'" ||
    fail "no store"
MURALTO_DESKTOP=none "$work/program/muralto" >"$work/log" 2>&1 &
pid=$!
ended_early="the console ended"
within 300 found_window '^Muralto .*a\.mrl' || fail "no window within 30 s"
within 300 grep -q 'GET /download/muralto.xml' "$work/site.log" || fail "the console did not go online"
apply_last_entry "$wid" || fail "Apply started no download"
# While the picture comes: the first entry, chosen with Home in the list.
key "$wid" Home
within 300 test -e "$work/program/wallpaper.bmp" || fail "the picture was not applied within 30 s"
# The values are written one after another, and a read meets the console's
# write now and then: both are waited for.
applied_stored() { [ "$(stored cfg_CurrentIMG)" = "$url" ] && [ "$(stored_number cfg_CurrentImgPos)" = "01000000" ]; }
within 50 applied_stored ||
    fail "the store names '$(stored cfg_CurrentIMG)' at place $(stored_number cfg_CurrentImgPos) as the current picture, not '$url' at 01000000"
echo "the applied entry is stored with its place, another entry selected meanwhile"
stop_program
