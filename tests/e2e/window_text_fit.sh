#!/usr/bin/env bash
# The windows of both programs as a user of a common desktop meets them: an X
# server of their own with a window manager (openbox) and a panel (trayer)
# along the bottom, the font chosen in the desktop's Qt settings (qt6ct) at
# 9, 10 and 11 points, on a 1024 x 768 screen and, scaled twice, on a
# 1920 x 1080 one, in Portuguese and in English (each font and each scale
# meets both). For each case the helpers show the real windows and say which
# text its control cuts (in the set dialogs: every column's heading and texts,
# and the places); the X server says where each window lies, frame included,
# against the free area the panel leaves, and that the settings dialog and the
# about box stand in the middle of the screen, the about box's copyright line
# in the middle of its panel with room on both sides; the closing control of each
# dialog is clicked where the X server has it. At 9 points and scale 1 the
# windows keep their designed sizes.
#
#   window_text_fit.sh <window_fit_console> <window_fit_agent>
set -u
console_fit="$1"
agent_fit="$2"
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox trayer xdotool xwininfo xprop python3 cjpeg
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so ] ||
    ls /usr/lib/*/qt6/plugins/platformthemes/libqt6ct.so >/dev/null 2>&1 || { echo "qt6ct missing"; exit 77; }

work=$(mktemp -d)
# The preview lower-cases the picture's path: a folder without capitals.
pictures="/tmp/window-text-fit-$$"
mkdir -p "$pictures"
others=()
stop_x() {
    for p in "${others[@]}"; do kill "$p" 2>/dev/null; done
    others=()
    [ -n "$xserver" ] && kill "$xserver" 2>/dev/null && wait "$xserver" 2>/dev/null
    xserver=""
}
trap 'stop_x; rm -rf "$work" "$pictures"' EXIT

# Pictures of a standard size, of a wide screen and of a camera.
picture() {
    python3 -c "
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
row = bytes(v for x in range(w) for v in (x % 256, (x // 3) % 256, 90))
sys.stdout.buffer.write(b'P6 %d %d 255\n' % (w, h) + row * h)
" "$1" "$2" | cjpeg -quality 60 >"$pictures/$1x$2.jpg" || exit 1
}
picture 1024 768
picture 2560 1440
picture 4000 3000

failed=0
fail() {
    echo "FAIL ($case): $*"
    failed=1
}

# Starts the X server, the window manager and the panel; sets DISPLAY and
# the free area (area_x area_y area_w area_h) once the panel has its room.
start_x() {
    own_x_server "$1" || exit 1
    start_window_manager
    others+=("$wm")
    start_panel "${1#*x}"
    local took_room=$?
    others+=("$panel")
    [ "$took_room" -eq 0 ] || { echo "the panel took no room"; cat "$work/panel.log"; exit 1; }
}

# The frame of a window as the X server has it: x y width height.
frame_of() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
        /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
    echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0})) $w $h"
}

# A window centred on the screen as its program puts it: its client area in
# the middle of the whole screen, moved only as far as keeps its frame inside
# the free area; within its frame's borders and title (the window manager may
# put the frame where the client was asked for) and 3 pixels of rounding. A
# window about as tall as the free area (the program reckons with a frame of
# its own guess, a little larger) is only checked across.
centred() {
    local x y w h l r t b want_x want_y
    read -r x y w h < <(xwininfo -id "$2" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
        /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')
    read -r l r t b < <(xprop -id "$2" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
    middle_place "$w" "$h" "$l" "$r" "$t" "$b"
    local tall=0
    [ $((h + 4 * (t + b))) -ge "$area_h" ] && tall=1
    if [ $((x - want_x)) -gt $((l + 3)) ] || [ $((want_x - x)) -gt $((l + 3)) ] ||
        { [ "$tall" = 0 ] && { [ $((y - want_y)) -gt $((t + 3)) ] || [ $((want_y - y)) -gt $((t + 3)) ]; }; }; then
        fail "$1 stands at $x,$y, not in the middle of the screen at $want_x,$want_y"
    fi
}

# The designed client sizes at 9 points and scale 1.
declare -A designed=([settings]="427 564" [about]="420 246" [agentabout]="420 246" [agent]="404 300"
    [mail]="400 330" [preview1]="400 330")

# Runs a helper and answers it: measures each window it reports, clicks the
# closing control of each dialog, lets each main window go on.
drive() {
    local name id kind rest fx fy fw fh cw ch control bx by bw bh to from
    # The helper's input is a pipe of our own and its output a process
    # substitution, so both stay open after the helper ends (a coproc's
    # descriptors vanish with it, mid-loop).
    rm -f "$work/to_helper"
    mkfifo "$work/to_helper"
    exec {to}<>"$work/to_helper"
    exec {from}< <(exec "$@" <"$work/to_helper" 2>"$work/helper.log")
    local helper_pid=$!
    while IFS= read -r -t 60 line <&"$from"; do
        read -r kind name rest <<<"$line"
        case "$kind" in
        window)
            id=$rest
            read -r fx fy fw fh cw ch <<<"$(frame_of "$id")"
            echo "$case: $name frame $fx,$fy ${fw}x$fh, client ${cw}x$ch; free area $area_x,$area_y ${area_w}x$area_h"
            if [ "$fx" -lt "$area_x" ] || [ "$fy" -lt "$area_y" ] || [ $((fx + fw)) -gt $((area_x + area_w)) ] ||
                [ $((fy + fh)) -gt $((area_y + area_h)) ]; then
                fail "$name does not lie inside the free area"
            fi
            if [ "$font" = 9 ] && [ "$scale" = 1 ] && [ -n "${designed[$name]:-}" ] &&
                [ "$cw $ch" != "${designed[$name]}" ]; then
                fail "$name is ${cw}x$ch, not its designed ${designed[$name]/ /x}"
            fi
            if [[ "$name" == preview1 ]] && [ "$cw" -ne $((400 * scale)) ]; then
                fail "the preview of a 1024 x 768 picture is $cw wide, not 400 at scale $scale"
            fi
            if [ "$name" = settings ] || [ "$name" = about ] || [ "$name" = agentabout ]; then
                centred "$name" "$id"
            fi
            ;;
        cut) fail "text cut: $line" ;;
        offcentre) fail "text off the middle: $line" ;;
        control) read -r control bx by bw bh <<<"$rest" ;;
        ready)
            if [ "$name" = console ] || [ "$name" = agent ]; then
                echo next >&"$to"
            else
                # The user's click on the closing control.
                xdotool mousemove --sync $((bx + bw / 2)) $((by + bh / 2)) click 1
            fi
            ;;
        closed) echo "$case: $name closed by its $control" ;;
        esac
    done
    for _ in $(seq 1 100); do
        kill -0 "$helper_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$helper_pid" 2>/dev/null; then
        fail "the helper stopped answering (a window that could not be closed by a click)"
        kill "$helper_pid" 2>/dev/null
    fi
    wait "$helper_pid" 2>/dev/null || { fail "$1 ended with an error"; tail -20 "$work/helper.log"; }
    exec {to}>&- {from}<&-
}

for case in "9 1 1024x768 pt_BR" "10 1 1024x768 en_US" "11 1 1024x768 pt_BR" "9 2 1920x1080 en_US" \
    "10 2 1920x1080 pt_BR" "11 2 1920x1080 en_US"; do
    read -r font scale screen lang <<<"$case"
    case="$font pt, scale $scale, $screen, $lang"
    screen_w=${screen%x*}
    screen_h=${screen#*x}
    start_x "$screen"
    export LANG="$lang.UTF-8" LC_ALL="$lang.UTF-8"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORMTHEME=qt6ct QT_SCALE_FACTOR="$scale"
    export MURALTO_DESKTOP=none QT_QPA_PLATFORM=xcb
    mkdir -p "$XDG_CONFIG_HOME/qt6ct"
    printf '[Appearance]\nstyle=Fusion\n\n[Fonts]\nfixed="DejaVu Sans Mono,%s,-1,5,50,0,0,0,0,0"\ngeneral="DejaVu Sans,%s,-1,5,50,0,0,0,0,0"\n' \
        "$font" "$font" >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
    drive "$console_fit" "$pictures/1024x768.jpg" "$pictures/2560x1440.jpg" "$pictures/4000x3000.jpg"
    drive "$agent_fit"
    stop_x
done
exit "$failed"
