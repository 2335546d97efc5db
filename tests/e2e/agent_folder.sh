# Sourced by the agent's end-to-end scripts. agent_folder PROGRAM WORK: a home
# and registry store of their own under WORK, with the agent switched on, a
# theme chosen and the on-connect schedule, which never changes anything
# without a connection (as the console would store them), and a copy of the
# agent in WORK, since it writes beside itself.
source "$(dirname "${BASH_SOURCE[0]}")/registry_store.sh"

agent_folder() {
    local program="$1" work="$2"
    export XDG_CONFIG_HOME="$work/config" HOME="$work"
    new_store "$XDG_CONFIG_HOME/muralto/registry.db" "cfg_Activate|4|X'01000000'" \
        "cfg_theme|1|CAST('Natureza' AS BLOB)" "cfg_Action|4|X'04000000'"
    cp "$program" "$work/Trayvo"
    cp "$(dirname "$program")/muralto.xml" "$(dirname "$program")/banner.gif" "$work/" 2>/dev/null
    return 0
}
