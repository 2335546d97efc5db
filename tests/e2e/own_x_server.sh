# Sourced first by the end-to-end scripts that need an X server of their own
# (the others run side by side on one, where their windows overlap and are
# found by their titles): runs the script again under a virtual X server of
# its own, unless it already runs there. The server does not reset when its
# last client leaves: a program started right after another ended would find
# it gone for a moment.
if [ -z "${MURALTO_E2E_OWN_X:-}" ] && command -v xvfb-run >/dev/null; then
    MURALTO_E2E_OWN_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
