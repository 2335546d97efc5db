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
downloads() { grep -c 'GET /pics/slow.jpg' "$work/site.log" 2>/dev/null; }
more_downloads_than() { [ "$(downloads)" -gt "$1" ]; }
stored() { sqlite3 "$store" "SELECT CAST(data AS TEXT) FROM reg_value WHERE name = '$1'" 2>/dev/null; }
stored_number() { sqlite3 "$store" "SELECT hex(data) FROM reg_value WHERE name = '$1'" 2>/dev/null; }
key() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" 2>/dev/null
    shift
    xdotool key --delay 150 "$@"
}

start_window_manager || fail "the window manager did not start"

# The site: the settings file, and a whole picture that takes about eight
# seconds to come.
port=$("$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
host="127.0.0.1:$port"
mkdir -p "$work/program"
sed "s/www.muralto.example/$host/g" "$(dirname "$console")/muralto.xml" >"$work/settings.xml"
"$python" -c '
import http.server, sys, time
settings = open(sys.argv[2], "rb").read()
picture = open(sys.argv[3], "rb").read()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def log_message(self, *args):
        sys.stderr.write("GET %s\n" % self.path)
        sys.stderr.flush()
    def reply(self, body, kind="text/plain"):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return body
    def do_GET(self):
        if self.path == "/download/muralto.xml":
            self.wfile.write(self.reply(settings))
        elif self.path.startswith("/users/accesscount.php"):
            self.wfile.write(self.reply(b"ok"))
        elif self.path == "/pics/slow.jpg":
            self.reply(picture, "image/jpeg")
            step = max(1, len(picture) // 16)
            try:
                for at in range(0, len(picture), step):
                    self.wfile.write(picture[at:at + step])
                    self.wfile.flush()
                    time.sleep(0.5)
            except OSError:
                pass
        else:
            self.send_error(404)
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
print("listening", flush=True)
server.serve_forever()
' "$port" "$work/settings.xml" "$picture" >"$work/site.out" 2>"$work/site.log" &
site=$!
within 50 grep -q listening "$work/site.out" || fail "the site did not start"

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
within 300 has_window '^Muralto .*a\.mrl' || fail "no window within 30 s"
wid=$(windows_of '^Muralto .*a\.mrl' | head -1)
within 300 grep -q 'GET /download/muralto.xml' "$work/site.log" || fail "the console did not go online"
before=$(downloads)
# The image list (Navegador > Imagens), its last entry (the web picture)
# chosen with a click on the list's empty part below it and End, then
# Arquivos > Aplicar imagem; again while a refresh still holds the console busy.
read -r width height < <(xdotool getwindowgeometry --shell "$wid" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd' ')
started=""
for _ in 1 2 3 4 5; do
    key "$wid" alt+n Up Return
    xdotool mousemove --window "$wid" $((width / 2)) $((height - 45)) click 1
    key "$wid" End
    key "$wid" alt+a Up Up Return
    if within 30 more_downloads_than "$before"; then
        started=1
        break
    fi
done
[ -n "$started" ] || fail "Apply started no download"
# While the picture comes: the first entry, chosen with Home in the list.
key "$wid" Home
within 300 test -e "$work/program/wallpaper.bmp" || fail "the picture was not applied within 30 s"
within 50 test "$(stored cfg_CurrentIMG)" = "$url" ||
    fail "the store names '$(stored cfg_CurrentIMG)' as the current picture, not the one applied"
[ "$(stored_number cfg_CurrentImgPos)" = "01000000" ] ||
    fail "the applied entry's place is stored as $(stored_number cfg_CurrentImgPos), not 1"
echo "the applied entry is stored with its place, another entry selected meanwhile"
stop_program
