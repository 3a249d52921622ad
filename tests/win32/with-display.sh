#!/usr/bin/env bash
# Runs a command in an Xvfb display of its own, for the Windows programs'
# tests that show windows under Wine, in a prefix of their own (WINEPREFIX):
#   with-display.sh ARTIFACT_DIR COMMAND ARG...
# The prefix's Wine server is ended before and after: Wine's desktop process,
# which the server keeps, holds on to the display it was started with.
# Exits 77 (skipped) when Xvfb is missing, unless CI is set.
set -uo pipefail
Artifacts=$1
shift
# lib.sh for the display alone: no utility nor source folder, the folder for
# the pictures.
# shellcheck source=tests/linux/e2e/lib.sh
. "$(dirname "$0")/../linux/e2e/lib.sh" "" "$(dirname "$0")/../.." "$Artifacts"
require_tools Xvfb
end_server() {
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
}
end_server
start_display
"$@"
Code=$?
end_server
exit "$Code"
