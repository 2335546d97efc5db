# Sourced by the end-to-end scripts: what they share around the program they
# test. A script sets $work (its own temporary folder) and $pid (the program
# under test, empty while none runs) before it calls these.

# need_tools TOOL...: skips the test when a tool it uses is not installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
    done
}

# fail MESSAGE: ends the test as failed, with MESSAGE and the output of the
# programs, each "label:file" in $logs.
logs=()
fail() {
    local entry
    echo "$1"
    for entry in "${logs[@]}"; do
        echo "--- ${entry%%:*}:"
        cat "${entry#*:}" 2>/dev/null
    done
    exit 1
}

# within TENTHS COMMAND...: waits up to TENTHS tenths of a second for the
# command to succeed. Where $ended_early holds a message, the program ($pid)
# ending meanwhile fails the test with it.
ended_early=""
within() {
    local tenths=$1
    shift
    for _ in $(seq 1 "$tenths"); do
        "$@" && return 0
        [ -z "$ended_early" ] || kill -0 "$pid" 2>/dev/null || fail "$ended_early"
        sleep 0.1
    done
    return 1
}

# Whether the program ($pid) still runs: a process that has ended but is not
# yet waited for does not.
running() { [ -d "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; }
# The program's shown windows whose names match $1.
windows_of() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null; }
has_window() { [ -n "$(windows_of "$1" | head -1)" ]; }
# found_window NAME: as has_window, and keeps the window found in $wid (a
# later search may meet other tests' windows as they close, and find none).
found_window() {
    wid=$(windows_of "$1" | head -1)
    [ -n "$wid" ]
}

# stop_program: ends the program ($pid); one that does not end within 5 s (a
# box left open) is killed.
stop_program() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    pid=""
}

# own_x_server WIDTHxHEIGHT: starts an X server of the test's own (Xvfb, on the
# first free display), sets $xserver and DISPLAY. Says so and returns 1 when
# none starts.
xserver=""
own_x_server() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "$1"x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>"$work/xvfb.log" &
    xserver=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
    export DISPLAY=":$(head -1 "$work/display")"
}

# start_window_manager: starts openbox, sets $wm and waits up to 10 s for it to
# take the screen; returns 1 when it did not.
wm=""
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_window_manager() {
    openbox >"$work/wm.log" 2>&1 &
    wm=$!
    for _ in $(seq 1 100); do
        wm_ready && return 0
        sleep 0.1
    done
    return 1
}

# start_panel SCREEN_HEIGHT: starts a notification area along the bottom
# (trayer) that keeps its room, sets $panel and the free area (area_x area_y
# area_w area_h) once the panel has its room; returns 1 when it took none.
panel=""
start_panel() {
    trayer --edge bottom --height 24 --SetDockType true --SetPartialStrut true >"$work/panel.log" 2>&1 &
    panel=$!
    for _ in $(seq 1 100); do
        read -r area_x area_y area_w area_h < <(xprop -root _NET_WORKAREA 2>/dev/null |
            sed -n 's/.*= *//p' | tr -d ',' | awk '{print $1, $2, $3, $4}')
        [ -n "${area_h:-}" ] && [ "$area_h" -lt "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The agent's icon window inside the notification area (trayer puts each icon
# into a frame window of its own).
docked_icon() {
    local panel frame icon
    panel=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "panel": ("panel" "trayer").*/\1/p' | head -1)
    [ -n "$panel" ] || return 1
    for frame in $(xwininfo -children -id "$panel" 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        icon=$(xwininfo -children -id "$frame" 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*("Trayvo".*/\1/p' | head -1)
        [ -n "$icon" ] && { echo "$icon"; return 0; }
    done
    return 1
}
icon_docked() { [ -n "$(docked_icon)" ]; }

# middle_place W H L R T B: where a window of W x H with a frame of L R T B
# stands centred on the whole screen ($screen_w x $screen_h) and kept inside
# the free area (area_x area_y area_w area_h), frame included; sets want_x
# and want_y.
middle_place() {
    local w=$1 h=$2 l=$3 r=$4 t=$5 b=$6
    want_x=$(((screen_w - w) / 2))
    want_y=$(((screen_h - h) / 2))
    want_x=$((want_x < area_x + l ? area_x + l : want_x))
    want_y=$((want_y < area_y + t ? area_y + t : want_y))
    want_x=$((want_x + w + r > area_x + area_w ? area_x + area_w - w - r : want_x))
    want_y=$((want_y + h + b > area_y + area_h ? area_y + area_h - h - b : want_y))
}

# key WINDOW KEY...: types the keys into the window, made the active one.
key() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" 2>/dev/null
    shift
    xdotool key --delay 150 "$@"
}

# start_slow_site SETTINGS [PICTURE]: starts tests/e2e/slow_site.py on a free
# port of 127.0.0.1 with the program folder's settings file made to name it;
# sets $host, $site (its process) and $work/settings.xml. Its log is
# $work/site.log. Uses $python.
start_slow_site() {
    local port
    port=$("$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    host="127.0.0.1:$port"
    sed "s/www.muralto.example/$host/g" "$1" >"$work/settings.xml"
    "$python" "$(dirname "${BASH_SOURCE[0]}")/slow_site.py" "$port" "$work/settings.xml" ${2:+"$2"} \
        >"$work/site.out" 2>"$work/site.log" &
    site=$!
    within 50 grep -q listening "$work/site.out"
}
downloads() { grep -c 'GET /pics/slow.jpg' "$work/site.log" 2>/dev/null; }
more_downloads_than() { [ "$(downloads)" -gt "$1" ]; }

# apply_last_entry WINDOW: in the console's window, the image list
# (Navegador > Imagens), its last entry chosen with a click on the list's
# empty part below it and End, then Arquivos > Aplicar imagem; tried again
# while a refresh still holds the console busy. True once the picture's
# download has begun.
apply_last_entry() {
    local width height before
    before=$(downloads)
    read -r width height < <(xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd' ')
    for _ in 1 2 3 4 5; do
        key "$1" alt+n Up Return
        xdotool mousemove --window "$1" $((width / 2)) $((height - 45)) click 1
        key "$1" End
        key "$1" alt+a Up Up Return
        within 30 more_downloads_than "$before" && return 0
    done
    return 1
}
