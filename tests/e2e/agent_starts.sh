#!/usr/bin/env bash
# Starts the agent program on a real X server from a program folder of its own,
# with the agent switched on, a theme chosen and the on-connect schedule, which
# never changes anything without a connection (as the console would store
# them), checks that its window "Trayvo ..." appears, then ends it through the
# Sair entry of its pop-up menu and checks that it ends cleanly.
set -u
program="$1"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }
command -v sqlite3 >/dev/null || { echo "sqlite3 missing"; exit 77; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
mkdir -p "$XDG_CONFIG_HOME/muralto"
key='HKEY_CURRENT_USER\Software\Muralto'
sqlite3 "$XDG_CONFIG_HOME/muralto/registry.db" <<SQL
CREATE TABLE reg_key(key TEXT COLLATE NOCASE PRIMARY KEY);
CREATE TABLE reg_value(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, type INTEGER, data BLOB, PRIMARY KEY(key, name));
INSERT INTO reg_key VALUES('HKEY_CURRENT_USER'),('HKEY_CURRENT_USER\Software'),('$key');
INSERT INTO reg_value VALUES('$key','cfg_Activate',4,X'01000000');
INSERT INTO reg_value VALUES('$key','cfg_theme',1,CAST('Natureza' AS BLOB));
INSERT INTO reg_value VALUES('$key','cfg_Action',4,X'04000000');
SQL
# The agent writes beside itself: run a copy from a program folder of its own.
cp "$program" "$work/Trayvo"
cp "$(dirname "$program")/muralto.xml" "$(dirname "$program")/banner.gif" "$work/" 2>/dev/null
MURALTO_DESKTOP=none "$work/Trayvo" >"$work/log" 2>&1 &
pid=$!
wid=""
for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name '^Trayvo ' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "agent exited early"; cat "$work/log"; exit 1; }
    sleep 0.1
done
[ -n "$wid" ] || { echo "no window within 10 s"; cat "$work/log"; exit 1; }
echo "window shown: $(xdotool getwindowname "$wid")"
# The window's own pop-up menu, then its Sair entry by its mnemonic.
xdotool mousemove --window "$wid" 200 60 click 3
sleep 0.5
xdotool key s
for _ in $(seq 1 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        rc=$?
        pid=""
        [ "$rc" -eq 0 ] || { echo "agent ended with $rc"; cat "$work/log"; exit 1; }
        echo "ended through Sair"
        exit 0
    fi
    sleep 0.1
done
echo "agent still running 5 s after Sair"; cat "$work/log"; exit 1
