#!/usr/bin/env bash
# Starts the console program with a language file and a theme set in the
# registry store, offline, and checks that its window caption is built from
# the language file's message lines, and that the offline start neither
# loaded the browser engine's library nor started an engine process; then
# ends it.
set -u
program="$1"
language="$2"
[ -n "${DISPLAY:-}" ] || { echo "no X server"; exit 77; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
mkdir -p "$work/config/muralto"
cp "$program" "$work/muralto"
cp "$(dirname "$program")/muralto.xml" "$(dirname "$program")/banner.gif" "$work/" 2>/dev/null
cp "$(dirname "$program")/libmuralto_browser.so" "$work/" 2>/dev/null
cp "$language" "$work/lang_teste.xml"
source "$(dirname "$0")/registry_store.sh"
new_store "$work/config/muralto/registry.db" "cfg_lang|1|CAST('lang_teste.xml' AS BLOB)" \
    "cfg_theme|1|CAST('Paisagens' AS BLOB)" || exit 1
MURALTO_DESKTOP=none "$work/muralto" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    # Message line 5 and the version word (line 44), both from the file.
    if xwininfo -root -tree 2>/dev/null | grep -q '"Linha 5 traduzida Linha 44 traduzida 2.0.3.10 Paisagens"'; then
        echo "translated caption shown"
        if grep -q libmuralto_browser "/proc/$pid/maps" || pgrep -P "$pid" -f QtWebEngineProcess >/dev/null; then
            echo "the browser engine was started by an offline start"; exit 1
        fi
        exit 0
    fi
    kill -0 "$pid" 2>/dev/null || { echo "console exited early"; cat "$work/log"; exit 1; }
    sleep 0.1
done
echo "no translated caption within 10 s"; xwininfo -root -tree | grep -i muralto; cat "$work/log"; exit 1
