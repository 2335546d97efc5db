#!/usr/bin/env bash
# Starts the console program on a real X server and checks the title of its
# main window as the X server reports it: exactly the caption, with nothing
# added by the toolkit. First with no image set ("Muralto"), then with an image
# set in use, whose path the caption names; then ends it.
set -u
program="$1"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
command -v xprop >/dev/null && command -v xwininfo >/dev/null || { echo "xprop/xwininfo missing"; exit 77; }
work=$(mktemp -d)
pid=""
stop() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    pid=""
}
trap 'stop; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
# The console writes beside itself: run a copy from a program folder of its own.
cp "$program" "$work/muralto"
cp "$(dirname "$program")/muralto.xml" "$(dirname "$program")/banner.gif" "$work/" 2>/dev/null

# The titles of the console's mapped top-level windows as the X server has
# them, one a line.
window_titles() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Muralto.*/\1/p'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
    done
}

# Starts the console and waits until its window has the expected title.
expect_title() {
    local expected="$1" title=""
    MURALTO_DESKTOP=none "$work/muralto" >"$work/log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
        title=$(window_titles)
        # The caption may still be the designed one for a moment.
        if printf '%s\n' "$title" | grep -qxF -- "$expected"; then
            echo "window shown with the title \"$expected\""
            stop
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || { echo "console exited early"; cat "$work/log"; exit 1; }
        sleep 0.1
    done
    echo "expected the title \"$expected\", the X server reports \"$title\""
    cat "$work/log"
    exit 1
}

expect_title "Muralto"

# An image set in use, recorded in the registry store as the console keeps it.
printf '1|/tmp/a.jpg\r\n' >"$work/a.mrl"
mkdir -p "$XDG_CONFIG_HOME/muralto"
command -v sqlite3 >/dev/null || { echo "sqlite3 missing"; exit 77; }
sqlite3 "$XDG_CONFIG_HOME/muralto/registry.db" \
    "CREATE TABLE IF NOT EXISTS reg_key(key TEXT COLLATE NOCASE PRIMARY KEY);
     CREATE TABLE IF NOT EXISTS reg_value(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,
         type INTEGER, data BLOB, PRIMARY KEY(key, name));
     INSERT OR IGNORE INTO reg_key VALUES('HKEY_CURRENT_USER\\Software\\Muralto');
     INSERT OR REPLACE INTO reg_value VALUES('HKEY_CURRENT_USER\\Software\\Muralto', 'cfg_FileInUse', 1,
         CAST('$work/a.mrl' AS BLOB));"
expect_title "Muralto Versão: 2.0.3.10 [ $work/a.mrl ]"
