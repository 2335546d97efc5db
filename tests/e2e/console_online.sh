#!/usr/bin/env bash
# Starts the console program with the "high speed" connection type against a
# site on 127.0.0.1 and checks that, once online, its embedded browser asks the
# site for the home page; then ends it. Needs a network interface that is up
# (the connection type's online test) and an X server.
set -u
program="$1"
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
echo "<html><body>home</body></html>" >"$work/site/index.html"
echo "ok" >"$work/site/users/accesscount.php"
cp "$(dirname "$program")/banner.gif" "$work/site/imagens/banner.gif"
cp "$(dirname "$program")/banner.gif" "$work/program/banner.gif"
cp "$program" "$work/program/muralto"
cp "$(dirname "$program")/libmuralto_browser.so" "$work/program/"

# The registry store with the connection type "high speed" (4).
sqlite3 "$work/config/muralto/registry.db" \
  "CREATE TABLE reg_key(key TEXT COLLATE NOCASE PRIMARY KEY);
   CREATE TABLE reg_value(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, type INTEGER, data BLOB, PRIMARY KEY(key, name));
   INSERT INTO reg_key VALUES('HKEY_CURRENT_USER\\Software\\Muralto');
   INSERT INTO reg_value VALUES('HKEY_CURRENT_USER\\Software\\Muralto', 'cfg_ConType', 4, X'04000000');" || exit 1

(cd "$work/site" && exec "$python" -m http.server "$port" --bind 127.0.0.1) >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 50); do grep -q "Serving" "$work/server.log" 2>/dev/null && break; sleep 0.1; done

MURALTO_DESKTOP=none "$work/program/muralto" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
    # The browser speaks HTTP/1.1; the console's own client HTTP/1.0.
    if grep -q '"GET / HTTP/1.1"' "$work/server.log"; then
        echo "home page requested by the browser"
        exit 0
    fi
    kill -0 "$pid" 2>/dev/null || { echo "console exited early"; cat "$work/log"; exit 1; }
    sleep 0.1
done
echo "no home page request within 30 s"; cat "$work/server.log"; tail -20 "$work/log"; exit 1
