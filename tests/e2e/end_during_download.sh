#!/usr/bin/env bash
# Ends the programs as the user does while their wallpaper job downloads a
# picture from a server that trickles it: the console by Sair chosen in its
# menu from the keyboard and by the window's close box (the window manager's
# close), the agent by Sair of its menu. Each time the program must be gone
# from /proc within a few seconds, with no box come up meanwhile; the
# console's exit must have written its values, and nothing is applied. Needs
# a network interface that is up (the "high speed" connection type's online
# test).
#
# Usage: end_during_download.sh CONSOLE AGENT
set -u
console="$1"
agent="$2"
source "$(dirname "$0")/own_x_server.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
source "$(dirname "$0")/lib.sh"
need_tools xdotool xprop sqlite3 openbox
[ -x "$console" ] && [ -x "$agent" ] || { echo "a program is not built"; exit 77; }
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
# Seconds the console may take to end once asked: a few, on a loaded machine.
bound=8

logs=("console's output:$work/log" "site's log:$work/site.log")

# Watches the program's windows until it is gone; fails on any box that comes
# up meanwhile and on a program still there after the bound. Leaves the exit
# status in $rc.
ends_without_a_box() {
    local deadline=$((SECONDS + bound)) box
    while running; do
        box=$(windows_of '^(Erro|Aviso|Informação|Confirmação)$' | head -1)
        [ -z "$box" ] || fail "$1: a box came up: $(xdotool getwindowname "$box")"
        [ "$SECONDS" -lt "$deadline" ] || fail "$1: still running $bound s after the end was asked"
        sleep 0.1
    done
    wait "$pid"
    rc=$?
    pid=""
}

start_window_manager || fail "the window manager did not start"

# The site: the settings file, and a picture that trickles for more than an hour.
mkdir -p "$work/program"
start_slow_site "$(dirname "$console")/muralto.xml" || fail "the site did not start"

cp "$console" "$work/program/muralto"
cp "$work/settings.xml" "$work/program/muralto.xml"
cp "$(dirname "$console")/banner.gif" "$work/program/" 2>/dev/null
printf '1|/tmp/a.jpg\r\n1|http://%s/pics/slow.jpg\r\n' "$host" >"$work/program/a.mrl"

for how in sair closebox; do
    rm -rf "$XDG_CONFIG_HOME"
    new_store "$store" "cfg_FileInUse|1|CAST('$work/program/a.mrl' AS BLOB)" "cfg_ConType|4|X'04000000'" ||
        fail "no store"
    MURALTO_DESKTOP=none "$work/program/muralto" >"$work/log" 2>&1 &
    pid=$!
    within 300 found_window '^Muralto .*a\.mrl' || fail "$how: no window within 30 s"
    # Online: the settings refresh has fetched the site's file.
    within 300 grep -q 'GET /download/muralto.xml' "$work/site.log" || fail "$how: the console did not go online"
    apply_last_entry "$wid" || fail "$how: Apply started no download"
    sleep 1
    running || fail "$how: the console ended during the download"
    if [ "$how" = sair ]; then
        key "$wid" alt+a Up Return # Arquivos > Sair, the menu's last entry
    else
        key "$wid" alt+F4 # the window manager closes the window as its close box does
    fi
    ends_without_a_box "$how"
    [ "$rc" -eq 0 ] || fail "$how: the console ended with status $rc"
    [ "$(sqlite3 "$store" "SELECT data FROM reg_value WHERE name = 'Wallpaper'")" = "$work/program/wallpaper.bmp" ] ||
        fail "$how: the console's exit did not write its values"
    [ ! -e "$work/program/wallpaper.bmp" ] || fail "$how: a picture was applied"
    echo "$how during the download: the console ended without a box (status $rc)"
done

# The agent, switched on, its job due once it is online: Sair of its window's
# menu (the tray menu) while the job downloads.
cp "$agent" "$work/program/Trayvo"
rm -rf "$XDG_CONFIG_HOME"
new_store "$store" "cfg_Activate|4|X'01000000'" "cfg_FileInUse|1|CAST('$work/program/a.mrl' AS BLOB)" \
    "cfg_ConType|4|X'04000000'" "cfg_Action|4|X'04000000'" "cfg_CurrentIMG|1|CAST('/before.jpg' AS BLOB)" ||
    fail "no store"
before=$(downloads)
MURALTO_DESKTOP=none "$work/program/Trayvo" >"$work/log" 2>&1 &
pid=$!
within 300 found_window '^Trayvo ' || fail "the agent: no window within 30 s"
within 600 more_downloads_than "$before" || fail "the agent's job started no download within 60 s"
sleep 1
running || fail "the agent ended during the download"
xdotool windowfocus --sync "$wid" 2>/dev/null
shown=$(windows_of '' | wc -l)
xdotool mousemove --window "$wid" 200 60 click 3
within 50 sh -c "[ \"\$(xdotool search --all --onlyvisible --pid $pid --name '' 2>/dev/null | wc -l)\" -gt $shown ]" ||
    fail "the agent's menu did not open"
xdotool key --delay 150 Down Down Down Down Return # Sair, the entry after Sobre...
ends_without_a_box "the agent's Sair"
[ "$rc" -eq 0 ] || fail "the agent ended with status $rc"
[ ! -e "$work/program/wallpaper.bmp" ] || fail "the agent applied a picture"
[ "$(sqlite3 "$store" "SELECT data FROM reg_value WHERE name = 'cfg_CurrentIMG'")" = "/before.jpg" ] ||
    fail "the agent recorded a picture"
echo "the agent's Sair during the download: it ended without a box (status $rc)"
