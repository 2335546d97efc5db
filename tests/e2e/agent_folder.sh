# Sourced by the agent's end-to-end scripts. agent_folder PROGRAM WORK: a home
# and registry store of their own under WORK, with the agent switched on, a
# theme chosen and the on-connect schedule, which never changes anything
# without a connection (as the console would store them), and a copy of the
# agent in WORK, since it writes beside itself.
agent_folder() {
    local program="$1" work="$2"
    export XDG_CONFIG_HOME="$work/config" HOME="$work"
    mkdir -p "$XDG_CONFIG_HOME/muralto"
    local key='HKEY_CURRENT_USER\Software\Muralto'
    sqlite3 "$XDG_CONFIG_HOME/muralto/registry.db" <<SQL
CREATE TABLE reg_key(key TEXT COLLATE NOCASE PRIMARY KEY);
CREATE TABLE reg_value(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, type INTEGER, data BLOB, PRIMARY KEY(key, name));
INSERT INTO reg_key VALUES('HKEY_CURRENT_USER'),('HKEY_CURRENT_USER\Software'),('$key');
INSERT INTO reg_value VALUES('$key','cfg_Activate',4,X'01000000');
INSERT INTO reg_value VALUES('$key','cfg_theme',1,CAST('Natureza' AS BLOB));
INSERT INTO reg_value VALUES('$key','cfg_Action',4,X'04000000');
SQL
    cp "$program" "$work/Trayvo"
    cp "$(dirname "$program")/muralto.xml" "$(dirname "$program")/banner.gif" "$work/" 2>/dev/null
    return 0
}
