#!/usr/bin/env bash
# The settings dialog's first opening, as a user meets it start after start:
# an X server of its own with a window manager (openbox) and a panel (trayer)
# along the bottom, the desktop's font (qt6ct) at 10 and 11 points, where the
# dialog grows past its designed size. Each start opens the dialog from the
# keyboard (Alt+C) and, once the X server reports the same place for it a few
# times in a row, finds it in the middle of the screen (its client area
# centred, kept inside the free area, give or take its frame's borders and
# title, where the window manager may put the frame), never in a corner. A dialog that
# changed size while the window manager framed it landed at the top left in
# about a third of the starts.
#
#   settings_dialog_placement.sh <muralto>
set -u
console="$1"
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox trayer xdotool xwininfo xprop sqlite3
[ -f /usr/share/qt6ct/colors/darker.conf ] || { echo "qt6ct missing"; exit 77; }

work=$(mktemp -d)
pid=""
others=()
trap 'stop_program; for p in "${others[@]}"; do kill "$p" 2>/dev/null; done; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null;
    rm -rf "$work"' EXIT

screen_w=1024
screen_h=768
own_x_server ${screen_w}x${screen_h} || exit 1
start_window_manager
others+=("$wm")
start_panel "$screen_h"
others+=("$panel")
[ -n "${area_h:-}" ] && [ "$area_h" -lt "$screen_h" ] || { echo "the panel took no room"; exit 1; }

# The program writes beside itself: a copy in a program folder of its own.
mkdir -p "$work/program"
cp "$console" "$work/program/muralto"
cp "$(dirname "$console")/muralto.xml" "$(dirname "$console")/banner.gif" "$work/program/" 2>/dev/null
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORMTHEME=qt6ct LANG=pt_BR.UTF-8
export MURALTO_DESKTOP=none QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_CONFIG_HOME/qt6ct"
source "$(dirname "$0")/registry_store.sh"

# The client area (x y width height) of a window and its frame's extents
# (left right top bottom), as the X server has them.
client_of() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
        /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}'
}
extents_of() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ','
}

# Waits up to 15 s for a shown window whose name matches and that is not
# the console's own; sets wid.
wait_window() {
    wid=""
    for _ in $(seq 1 150); do
        wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "${2:-none}" | head -1)
        [ -n "$wid" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "the console exited early"; cat "$work/log"; return 1; }
        sleep 0.1
    done
    echo "no window named $1 within 15 s"; cat "$work/log"; return 1
}

# The window's client area once the X server reports it framed at the same
# place five times in a row (the window manager and the program are done
# placing it), at most 15 s.
settled_client() {
    local last="" now same=0
    for _ in $(seq 1 150); do
        now="$(client_of "$1") $(extents_of "$1")"
        if [ "$now" = "$last" ] && [ -n "$(extents_of "$1")" ]; then
            same=$((same + 1))
            [ "$same" -ge 5 ] && break
        else
            same=0
        fi
        last=$now
        sleep 0.1
    done
    echo "$now"
}

failed=0
for font in 11 11 11 11 11 11 11 11 10 10 10 10; do
    printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n\n[Fonts]\nfixed="DejaVu Sans Mono,%s,-1,5,50,0,0,0,0,0"\ngeneral="DejaVu Sans,%s,-1,5,50,0,0,0,0,0"\n' \
        "$font" "$font" >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
    rm -rf "$XDG_CONFIG_HOME/muralto"
    new_store "$XDG_CONFIG_HOME/muralto/registry.db" || exit 1
    "$work/program/muralto" >"$work/log" 2>&1 &
    pid=$!
    wait_window '^Muralto' || exit 1
    main=$wid
    xdotool windowactivate --sync "$main" >/dev/null 2>&1 || xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key --delay 100 alt+c
    if ! wait_window '^Configura' "$main"; then
        failed=1
        stop_program
        continue
    fi
    read -r x y w h l r t b <<<"$(settled_client "$wid")"
    # Centred on the whole screen, kept inside the free area, frame included.
    middle_place "$w" "$h" "$l" "$r" "$t" "$b"
    echo "$font pt: the settings dialog ($w x $h) stands at $x,$y; its middle place is $want_x,$want_y"
    if [ $((x - want_x)) -gt $((l + 2)) ] || [ $((want_x - x)) -gt $((l + 2)) ] ||
        [ $((y - want_y)) -gt $((t + 2)) ] || [ $((want_y - y)) -gt $((t + 2)) ]; then
        echo "FAIL: at $font pt the settings dialog is not in the middle of the screen"
        failed=1
    fi
    xdotool key --window "$wid" Escape 2>/dev/null
    stop_program
done
exit "$failed"
