# Sourced by the end-to-end scripts. new_store DB ROW...: a registry store as
# the programs make it, with the programs' key and one value per ROW, written
# "name|type|SQL value" (for example "cfg_Action|4|X'04000000'").
MURALTO_KEY='HKEY_CURRENT_USER\Software\Muralto'
new_store() {
    local db="$1" row name type value
    shift
    mkdir -p "$(dirname "$db")"
    {
        cat <<SQL
CREATE TABLE reg_key(key TEXT COLLATE NOCASE PRIMARY KEY);
CREATE TABLE reg_value(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, type INTEGER, data BLOB, PRIMARY KEY(key, name));
INSERT INTO reg_key VALUES('HKEY_CURRENT_USER'),('HKEY_CURRENT_USER\Software'),('$MURALTO_KEY');
SQL
        for row in "$@"; do
            IFS='|' read -r name type value <<<"$row"
            echo "INSERT INTO reg_value VALUES('$MURALTO_KEY','$name',$type,$value);"
        done
    } | sqlite3 "$db"
}
