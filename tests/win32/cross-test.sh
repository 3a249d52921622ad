#!/usr/bin/env bash
# The two platforms on one prefix: the Windows command line switches the
# host's file under Wine and the Linux one reads the same prefix, and the
# other way round, so that the project's stand-ins and Wine's own registry
# and profile functions agree at the level of the host's rules.
#   cross-test.sh FLPROTOCOL_CLI_EXE LINUX_FLPROTOCOL PREFIX
set -euo pipefail
Cli=$1
Linux=$2
export WINEPREFIX=$3
# shellcheck source=tests/win32/lib.sh
source "$(dirname "$0")/lib.sh"
if [ -z "$Linux" ] || [ ! -x "$Linux" ]; then
    echo "skipped: no Linux command line given (FLPROTOCOL_LINUX_CLI)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi
Host=$WINEPREFIX/drive_c/Halvora
File=$Host/Parmolet.ini
windows() { run wine "$Cli" "$@"; }
linux() { run "$Linux" "$@" --prefix "$WINEPREFIX"; }

mkdir -p "$Host"
printf '[System]\r\nCD_Version=5\r\n[Freshlane]\r\nUser=a\r\n' >"$File"
host_key 'C:\Halvora'
# The Linux program reads system.reg, which the Wine server writes when it
# ends; a new one then serves the rest of the stage.
wineserver -k
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1

linux --status
check "Linux finds the key that Wine wrote" 0 ftp
windows --set=http
check "Windows switches to http" 0 "changed: ftp -> http"
linux --status --json
Want='"stored": {"Protocol": "http", "InitDir": "korvane/oBRX"}'
case $(printf '%s' "$Out" | python3 -c 'import json,sys; print(json.dumps({"stored": json.load(sys.stdin)["stored"]})[1:-1])') in
"$Want") echo "ok: Linux reads what Windows wrote" ;;
*) fault "Linux reads what Windows wrote" ;;
esac
linux --set=ftp
check "Linux switches back to ftp" 0 "changed: http -> ftp"
windows --status --json
Ftp='{"Protocol":null,"InitDir":null}'
check "Windows reads what Linux wrote" 0 '{"config":{"windows":"C:\\Halvora\\Parmolet.ini"},"version":"5","before":"ftp","after":"ftp","stored_before":'"$Ftp"',"stored_after":'"$Ftp"',"stored":'"$Ftp"',"changed":false}'
linux --set=http
check "Linux switches to http" 0 "changed: ftp -> http"
windows --set=http
check "Windows finds it switched" 0 "unchanged: http"
windows --set=ftp
check "Windows switches to ftp" 0 "changed: http -> ftp"
linux --set=ftp
check "Linux finds it switched" 0 "unchanged: ftp"
same "the file after the round" "$File" $'[System]\r\nCD_Version=5\r\n[Freshlane]\r\nUser=a\r\n'

echo "$Failures failed"
[ "$Failures" -eq 0 ]
