#!/usr/bin/env bash
# The console as a user of a configured desktop meets it, on an X server of
# its own with a window manager where one is installed:
# - colour scheme: with the light default look and with qt6ct's "darker"
#   scheme (through QT_QPA_PLATFORMTHEME=qt6ct, its colour file and a 9-point
#   font), the image list's light-yellow background and the about box's white
#   one carry black text, read from the window's pixels on the X server;
# - language: with LANG at pt_BR.UTF-8 the exit warning's buttons are Qt's
#   Portuguese ones (Alt+S answers "Sim" and the console ends), with
#   en_US.UTF-8 they stay English (Alt+S does nothing, Alt+Y ends it).
source "$(dirname "$0")/own_x_server.sh"
set -u
console="$1"
window_colour="$2"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
source "$(dirname "$0")/lib.sh"
need_tools xdotool sqlite3
[ -f /usr/share/qt6ct/colors/darker.conf ] || { echo "qt6ct missing"; exit 77; }
work=$(mktemp -d)
pid=""
trap 'stop_program; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/program" "$XDG_CONFIG_HOME/qt6ct"
cp "$console" "$work/program/muralto"
cp "$(dirname "$console")/muralto.xml" "$(dirname "$console")/banner.gif" "$work/program/" 2>/dev/null
printf '1|/fotos/praia.jpg\r\n0|/fotos/serra.jpg\r\n1|http://www.exemplo.com.br/lago.jpg\r\n' >"$work/fotos.mrl"
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion

[Fonts]
fixed="DejaVu Sans Mono,9,-1,5,50,0,0,0,0,0"
general="DejaVu Sans,9,-1,5,50,0,0,0,0,0"
CONF
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 0.5
fi
source "$(dirname "$0")/registry_store.sh"
store="$XDG_CONFIG_HOME/muralto/registry.db"

# Waits up to 15 s for a shown window whose name matches; sets wid.
wait_window() {
    wid=""
    for _ in $(seq 1 150); do
        wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$wid" ] && return 0
        [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null && { echo "the console exited early"; cat "$work/log"; return 1; }
        sleep 0.1
    done
    echo "no window named $1 within 15 s"; cat "$work/log"; return 1
}
# Waits up to 10 s until the window shows at least $3 pixels of colour $2 on
# the background colour $4; prints what it saw.
wait_pixels() {
    local seen=0
    for _ in $(seq 1 50); do
        seen=$("$window_colour" "$1" "$2" "$4" 2>/dev/null || echo 0)
        [ "$seen" -ge "$3" ] && { echo "$seen"; return 0; }
        sleep 0.2
    done
    echo "$seen"
    return 1
}
key() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" 2>/dev/null
    shift
    xdotool key --delay 100 "$@"
}
ended_within() {
    for _ in $(seq 1 $(($1 * 10))); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; pid=""; return 0; }
        sleep 0.1
    done
    return 1
}

failed=0

# Colour scheme x font: the light default, and qt6ct's darker scheme at 9 points.
for scheme in light darker; do
    rm -rf "$XDG_CONFIG_HOME/muralto"
    new_store "$store" "cfg_FileInUse|1|CAST('$work/fotos.mrl' AS BLOB)" || exit 1
    if [ "$scheme" = darker ]; then theme=qt6ct; else theme=""; fi
    QT_QPA_PLATFORMTHEME="$theme" LANG=C.UTF-8 MURALTO_DESKTOP=none "$work/program/muralto" >"$work/log" 2>&1 &
    pid=$!
    wait_window '^Muralto .*fotos.mrl' || exit 1
    if seen=$(wait_pixels "$wid" 000000 30 ffffd2); then
        echo "$scheme: the image list shows $seen black text pixels on its light yellow"
    else
        echo "$scheme: the image list's text is not dark on its light yellow ($seen black pixels)"; failed=1
    fi
    # Ajuda > Sobre... from the keyboard.
    key "$wid" alt+j Down Return
    if wait_window '^Muralto$'; then
        about=$wid
        if seen=$(wait_pixels "$about" 000000 30 ffffff); then
            echo "$scheme: the about box shows $seen black text pixels on its white"
        else
            echo "$scheme: the about box's text is not dark on its white ($seen black pixels)"; failed=1
        fi
        key "$about" Return
    else
        failed=1
    fi
    stop_program
done

# Qt's own texts in the system's language: the exit warning of a console with
# neither an image set nor a theme, answered by the button's shortcut letter.
for case in "pt_BR.UTF-8 alt+s" "en_US.UTF-8 alt+y"; do
    read -r lang answer <<<"$case"
    rm -rf "$XDG_CONFIG_HOME/muralto"
    new_store "$store" || exit 1
    LANG="$lang" MURALTO_DESKTOP=none "$work/program/muralto" >"$work/log" 2>&1 &
    pid=$!
    wait_window '^Muralto$' || exit 1
    # Arquivos > Sair (its last item).
    key "$wid" alt+a Up Return
    wait_window '^Aviso$' || { failed=1; stop_program; continue; }
    box=$wid
    if [ "$answer" = alt+y ]; then
        # The Portuguese shortcut does not answer an English box.
        key "$box" alt+s
        if ended_within 2; then echo "$lang: Alt+S answered an English box"; failed=1; continue; fi
    fi
    key "$box" "$answer"
    if ended_within 10; then
        echo "$lang: $answer answered the exit warning"
    else
        echo "$lang: $answer did not answer the exit warning: its buttons are not in the system's language"; failed=1
    fi
    stop_program
done
exit "$failed"
