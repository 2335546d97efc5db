#!/usr/bin/env bash
# Ends the programs with a signal while they are busy, on an X server of their
# own, and checks as the user meets it that each is gone from /proc within a
# bound that allows a loaded machine, that no box came up meanwhile (the text
# of a box it would have shown is on its standard error stream instead), and
# that what it keeps is kept:
# - the console downloading a picture from a server that accepts and never
#   answers: it writes its values at exit;
# - the console whose registry store refuses the writes of its exit (another
#   program holds the store's lock): its error is on standard error;
# - the agent with its new-version box open, by SIGTERM and SIGHUP: the offer
#   is not recorded as declined.
# Needs a network interface that is up (the "high speed" connection type's
# online test).
#
# Usage: end_by_signal_busy.sh CONSOLE AGENT
set -u
console="$1"
agent="$2"
source "$(dirname "$0")/own_x_server.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
source "$(dirname "$0")/lib.sh"
need_tools xdotool sqlite3
[ -x "$console" ] && [ -x "$agent" ] || { echo "a program is not built"; exit 77; }
ip -4 -o addr show scope global 2>/dev/null | grep -q inet || { echo "no network interface is up"; exit 77; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3
work=$(mktemp -d)
pid="" site="" silent="" holder=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; for p in $site $silent $holder; do kill "$p" 2>/dev/null; done;
      rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
store="$XDG_CONFIG_HOME/muralto/registry.db"
source "$(dirname "$0")/registry_store.sh"
bound=20

logs=("program's output:$work/log")
stored() { sqlite3 "$store" "SELECT hex(data) FROM reg_value WHERE name = '$1'"; }
more_windows_than() { [ "$(windows_of '' | wc -l)" -gt "$1" ]; }
free_port() { "$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The site: the settings file and a picture address that accepts the
# connection and never answers.
site_port=$(free_port)
silent_port=$(free_port)
host="127.0.0.1:$site_port"
mkdir -p "$work/site/download" "$work/program"
"$python" -c '
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen(16)
print("listening", flush=True)
kept = []
while True:
    c, _ = s.accept()
    kept.append(c)
    print("accepted", flush=True)
' "$silent_port" >"$work/silent.log" 2>&1 &
silent=$!
(cd "$work/site" && exec "$python" -m http.server "$site_port" --bind 127.0.0.1) >"$work/site.log" 2>&1 &
site=$!
within 50 grep -q listening "$work/silent.log" || fail "the silent server did not start"
within 50 grep -q Serving "$work/site.log" || fail "the site did not start"

# Settings that announce the version $1.
settings() {
    cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<muralto><sysdef><version>$1</version></sysdef>
<systargets><host>$host</host><netfile>http://$host/download/muralto.xml</netfile>
<extensions>jpg</extensions><hint>Nova versão|Baixar agora?</hint><installpack></installpack></systargets></muralto>
XML
}

# Starts a program of the program folder and waits for its main window.
start_program() {
    MURALTO_DESKTOP=none "$work/program/$1" >"$work/log" 2>&1 &
    pid=$!
    within 600 has_window "^$2" || fail "$1: no window within 60 s"
}
# Sends the signal, then watches the windows of the program until it is gone;
# fails on any box that comes up meanwhile and on a program still there
# after the bound. Leaves the exit status in $rc.
end_by() {
    local signal="$1" what="$2"
    kill "-$signal" "$pid"
    local deadline=$((SECONDS + bound))
    while running; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$what: still running $bound s after SIG$signal"
        local box
        box=$(windows_of '^(Erro|Aviso|Informação|Confirmação)$' | head -1)
        [ -z "$box" ] || [ "$box" = "${open_box:-}" ] ||
            fail "$what: a box came up after SIG$signal: $(xdotool getwindowname "$box")"
        sleep 0.1
    done
    wait "$pid"
    rc=$?
    pid=""
    echo "$what: gone after SIG$signal (status $rc)"
}

# The console online, its settings refresh downloading the site's pictures
# from the server that never answers.
cp "$console" "$work/program/muralto"
cp "$(dirname "$console")/banner.gif" "$work/program/"
mkdir -p "$work/site/users"
echo ok >"$work/site/users/accesscount.php"
sed "s/www.muralto.example/$host/g" "$(dirname "$console")/muralto.xml" >"$work/program/muralto.xml"
sed "s/www.muralto.example/$host/g; s#http://$host/imagens/#http://127.0.0.1:$silent_port/imagens/#" \
    "$(dirname "$console")/muralto.xml" >"$work/site/download/muralto.xml"
printf '1|/tmp/a.jpg\r\n' >"$work/program/a.mrl"
rm -rf "$XDG_CONFIG_HOME"
new_store "$store" "cfg_FileInUse|1|CAST('$work/program/a.mrl' AS BLOB)" "cfg_Action|4|X'04000000'" \
    "cfg_ConType|4|X'04000000'"
start_program muralto Muralto
within 300 grep -q accepted "$work/silent.log" || fail "the console did not ask the silent server within 30 s"
end_by TERM "the console downloading from a server that never answers"
[ "$rc" -eq 0 ] || fail "the console ended with status $rc, not through its shutdown"
[ -n "$(stored App_Width)" ] || fail "the console's exit wrote no window placement"
[ "$(sqlite3 "$store" "SELECT data FROM reg_value WHERE name = 'Wallpaper'")" = "$work/program/wallpaper.bmp" ] ||
    fail "the console's exit did not write the desktop value"
[ "$(stored cfg_Action)" = "04000000" ] || fail "cfg_Action changed: $(stored cfg_Action)"

# The console whose store refuses the writes of its exit: another program
# holds the store's lock all along.
rm -rf "$XDG_CONFIG_HOME"
new_store "$store" "cfg_FileInUse|1|CAST('$work/program/a.mrl' AS BLOB)" "cfg_Action|4|X'04000000'"
start_program muralto Muralto
"$python" -c '
import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("BEGIN IMMEDIATE")
print("locked", flush=True)
time.sleep(600)
' "$store" >"$work/holder.log" 2>&1 &
holder=$!
within 50 grep -q locked "$work/holder.log" || fail "the store could not be locked"
end_by TERM "the console whose store refuses its writes"
kill "$holder"
wait "$holder" 2>/dev/null
holder=""
[ "$rc" -eq 0 ] || fail "the console ended with status $rc"
grep -q "Failed to set data for '" "$work/log" || fail "the failed save is not on the standard error stream"
[ "$(sqlite3 "$store" 'PRAGMA integrity_check')" = "ok" ] || fail "store damaged"
[ "$(stored cfg_Action)" = "04000000" ] || fail "cfg_Action changed: $(stored cfg_Action)"
echo "the console ended with its store locked; its error is on standard error"

# The agent with its new-version box open: ended by the system, it records
# nothing as declined.
cp "$agent" "$work/program/Trayvo"
for signal in TERM HUP; do
    rm -rf "$XDG_CONFIG_HOME"
    new_store "$store" "cfg_Activate|4|X'01000000'" "cfg_theme|1|CAST('Natureza' AS BLOB)" \
        "cfg_Action|4|X'04000000'" "cfg_ConType|4|X'04000000'"
    settings 9.9.9 >"$work/site/download/muralto.xml"
    settings 9.9.9 >"$work/program/muralto.xml"
    start_program Trayvo 'Trayvo '
    within 300 has_window '^Informação$' || fail "the agent showed no new-version box within 30 s"
    open_box=$(windows_of '^Informação$' | head -1)
    end_by "$signal" "the agent with its new-version box open"
    open_box=""
    [ "$rc" -eq 0 ] || fail "the agent ended with status $rc"
    version=$(grep -o '<version>[^<]*</version>' "$work/program/muralto.xml")
    [ "$version" = "<version>9.9.9</version>" ] || fail "the offer was recorded as declined: $version"
done
