#!/usr/bin/env bash
# The registry's redirection as a 32-bit program gets it on 64-bit Windows,
# in a 64-bit (WoW64) prefix that wine-prefix.sh made: HKLM\Software\X is
# HKLM\Software\WOW6432Node\X for it, whether it asks for the 32-bit view or
# for none, and the 64-bit view's key is not its own.
#   wow64-test.sh FLPROTOCOL_CLI_EXE PROBE_EXE PREFIX
# FLPROTOCOL_CLI_EXE and PROBE_EXE (tests/win32/probe) are 32-bit programs.
set -euo pipefail
Cli=$1
Probe=$2
export WINEPREFIX=$3
# shellcheck source=tests/win32/lib.sh
source "$(dirname "$0")/lib.sh"
Host=$WINEPREFIX/drive_c/Halvora
mkdir -p "$Host"
printf '[System]\r\nCD_Version=5\r\n' >"$Host/Parmolet.ini"
Key='Software\Korvane\OBRX4'
# Written and removed by the 64-bit reg.exe, each key by its full name.
reg64() { wine reg "$@" /reg:64 /f >/dev/null 2>&1 || true; }
reg64 delete "HKLM\\$Key"
host_key -
# The probe's line, ended as the C run-time ends a text line on Windows.
probe() {
    run wine "$Probe" registry "$Key" ServerPath
    Out=${Out%$'\r'}
}

reg64 add "HKLM\\Software\\WOW6432Node\\Korvane\\OBRX4" /v ServerPath /d 'C:\Halvora'
probe
check "a 32-bit program that asks for no view reads the WOW6432Node key" 0 '"C:\\Halvora"'
run wine "$Cli" --status
check "the 32-bit command line finds the host there" 0 ftp

reg64 delete "HKLM\\Software\\WOW6432Node\\Korvane\\OBRX4"
reg64 add "HKLM\\$Key" /v ServerPath /d 'C:\Halvora'
probe
check "the 64-bit view's key is not the 32-bit program's" 0 null
run wine "$Cli" --status
check "the 32-bit command line finds no host by the 64-bit view's key" 3 ""
reg64 delete "HKLM\\$Key"

echo "$Failures failed"
[ "$Failures" -eq 0 ]
