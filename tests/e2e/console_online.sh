#!/usr/bin/env bash
# Starts the console program with the "high speed" connection type against a
# site on 127.0.0.1 and checks that, once online, its embedded browser asks the
# site for the home page and shows it in the window, and that the window the X
# server had at start is still the console's window then (not destroyed and
# made again when the browser came up); then ends it. Needs a network
# interface that is up (the connection type's online test) and an X server.
#
# Usage: console_online.sh PROGRAM WINDOW_COLOUR (the helper that counts a
# window's pixels of one colour)
set -u
program="$1"
window_colour="$2"
# On an X server of its own: the page's colour is read from the screen, where
# the windows of the other end-to-end tests would lie over this one.
source "$(dirname "$0")/own_x_server.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
ip -4 -o addr show scope global 2>/dev/null | grep -q inet || { echo "no network interface is up"; exit 77; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3
work=$(mktemp -d)
pid=""
server=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

port=$("$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
site="127.0.0.1:$port"
mkdir -p "$work/site/download" "$work/site/users" "$work/site/imagens" "$work/program" "$work/config/muralto"
settings="<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<muralto><systargets><host>$site</host><netfile>http://$site/download/muralto.xml</netfile>
<homeurl>http://$site/</homeurl><extensions>jpg</extensions></systargets>
<banner><url>http://$site/</url><picture>http://$site/imagens/banner.gif</picture></banner></muralto>"
echo "$settings" >"$work/site/download/muralto.xml"
echo "$settings" >"$work/program/muralto.xml"
# A page of one colour that nothing else in the window has.
page_colour=1e90c8
echo "<html><body style=\"background:#$page_colour\">home</body></html>" >"$work/site/index.html"
echo "ok" >"$work/site/users/accesscount.php"
cp "$(dirname "$program")/banner.gif" "$work/site/imagens/banner.gif"
cp "$(dirname "$program")/banner.gif" "$work/program/banner.gif"
cp "$program" "$work/program/muralto"
cp "$(dirname "$program")/libmuralto_browser.so" "$work/program/"

# The registry store with the connection type "high speed" (4).
source "$(dirname "$0")/registry_store.sh"
new_store "$work/config/muralto/registry.db" "cfg_ConType|4|X'04000000'" || exit 1

(cd "$work/site" && exec "$python" -m http.server "$port" --bind 127.0.0.1) >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 50); do grep -q "Serving" "$work/server.log" 2>/dev/null && break; sleep 0.1; done

MURALTO_DESKTOP=none "$work/program/muralto" >"$work/log" 2>&1 &
pid=$!

# This console's mapped top-level window as the X server has it (other
# end-to-end tests show consoles on the same X server).
console_window() {
    local id
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Muralto' 2>/dev/null | head -1)
    [ -n "$id" ] && printf '0x%x\n' "$id"
}
first=""
requested=""
deadline=$((SECONDS + 40))
while [ "$SECONDS" -lt "$deadline" ]; do
    [ -z "$first" ] && first=$(console_window)
    # The browser speaks HTTP/1.1; the console's own client HTTP/1.0.
    if [ -z "$requested" ] && grep -q '"GET / HTTP/1.1"' "$work/server.log"; then
        echo "home page requested by the browser"
        requested=yes
        [ -n "$first" ] || { echo "no console window before the browser came up"; exit 1; }
    fi
    if [ -n "$requested" ]; then
        now=$(console_window)
        shown=0
        [ -n "$now" ] && shown=$("$window_colour" "$now" "$page_colour" 2>/dev/null || echo 0)
        if [ "${shown:-0}" -gt 10000 ]; then
            echo "home page shown in the window ($shown pixels)"
            if [ "$now" != "$first" ]; then
                echo "the console's window was made again: $first at start, $now with the page"
                exit 1
            fi
            echo "the window kept its id $first"
            exit 0
        fi
    fi
    kill -0 "$pid" 2>/dev/null || { echo "console exited early"; cat "$work/log"; exit 1; }
    sleep 0.02
done
[ -n "$requested" ] && echo "the home page was not shown within 40 s" || echo "no home page request within 40 s"
cat "$work/server.log"; tail -20 "$work/log"; exit 1
