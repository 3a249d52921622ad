#!/usr/bin/env bash
# flprotocol-cli.exe end to end under Wine, in the prefix that wine-prefix.sh
# made (WINEPREFIX):
#   cli-test.sh FLPROTOCOL_CLI_EXE PREFIX
set -euo pipefail
Cli=$1
export WINEPREFIX=$2
# shellcheck source=tests/win32/lib.sh
source "$(dirname "$0")/lib.sh"
Host=$WINEPREFIX/drive_c/Halvora
File=$Host/Parmolet.ini
Refused=$WINEPREFIX/drive_c/flp-refused
cli() { run wine "$Cli" "$@"; }

mkdir -p "$Host"
Start=$'[System]\r\nCD_Version=5\r\n[Freshlane]\r\nUser=a\r\n'
printf '%s' "$Start" >"$File"
host_key 'C:\Halvora'

cli --version
check "--version" 0 "flprotocol-cli 1.0.0.0"
cli --help
check "--help" 0 "$Out"
Help=$Out
cli '/?'
check "/? gives the help" 0 "$Help"
case $Out in
*--prefix* | *--list-prefixes*) fault "--help lists the Wine prefix's options" ;;
*"Usage:"*"flprotocol-cli --status [--json]"*"Exit codes:"*) echo "ok: --help's usage" ;;
*) fault "--help's usage" ;;
esac

cli --status
check "--status of a file without the keys" 0 ftp
# Output that cannot be written is a failure, never a success.
for Args in --status "--status --json" --version; do
    # shellcheck disable=SC2086 # the options are words
    run bash -c 'exec wine "$@" >/dev/full' wine "$Cli" $Args
    check "$Args to a full device" 1 ""
    has "$Args's write error" "flprotocol-cli: write error: "
done
cli --set=http
check "--set=http" 0 "changed: ftp -> http"
same "the file after --set=http" "$File" "${Start}Protocol=http"$'\r\n'"InitDir=korvane/oBRX"$'\r\n'
[ "$(ls -A "$Host")" = Parmolet.ini ] || fault "files left beside the host's: $(ls -A "$Host")"
cli --set http
check "--set http again" 0 "unchanged: http"
cli --status
check "--status after the switch" 0 http
cli --status --json
Http='{"Protocol":"http","InitDir":"korvane/oBRX"}'
Ftp='{"Protocol":null,"InitDir":null}'
check "--status --json" 0 '{"config":{"windows":"C:\\Halvora\\Parmolet.ini"},"version":"5","before":"http","after":"http","stored_before":'"$Http"',"stored_after":'"$Http"',"stored":'"$Http"',"changed":false}'
cli --set=ftp --check
check "--set=ftp --check" 0 "would change: http -> ftp"
cli --set=ftp --check --json
check "--set=ftp --check --json, a whole-file replacement" 0 '{"config":{"windows":"C:\\Halvora\\Parmolet.ini"},"version":"5","before":"http","after":"ftp","stored_before":'"$Http"',"stored_after":'"$Ftp"',"stored":'"$Http"',"changed":true,"check":true,"in_place":null}'
cli --status
check "--check wrote nothing" 0 http
cli --set=ftp --quiet
check "--set=ftp --quiet" 0 ""
same "the file after --set=ftp" "$File" "$Start"
cli --set=ftp --json
check "--set=ftp --json" 0 '{"config":{"windows":"C:\\Halvora\\Parmolet.ini"},"version":"5","before":"ftp","after":"ftp","stored_before":'"$Ftp"',"stored_after":'"$Ftp"',"stored":'"$Ftp"',"changed":false}'

# Another program that saves the file as editors do, a new file renamed over
# it every 2 ms, beside switches back and forth: none of its reads finds the
# file missing, and a switch either succeeds or fails naming the other
# program's change. (Its updates rolled back are counted, not held to zero:
# the system has no rename that takes place only while the file is still the
# one checked, so an update that lands between the last check and the rename
# is lost; bench/README.md gives how often.)
Other=$'[Other]\r\nCounter=0\r\n'
printf '%s' "$Start$Other" >"$File"
Scratch=$(mktemp -d)
python3 "$(dirname "$0")/replacing-writer.py" "$File" "$Scratch/stop" 2 "$Scratch/ready" \
    >"$Scratch/counts" &
Writer=$!
until [ -e "$Scratch/ready" ] || ! kill -0 "$Writer" 2>/dev/null; do sleep 0.05; done
Runs=0
Refusals=0
Wrong=0
for _ in $(seq 30); do
    for Target in http ftp; do
        cli --set=$Target --quiet
        Runs=$((Runs + 1))
        if [ "$Code" != 0 ]; then
            Refusals=$((Refusals + 1))
            case $Code:$Err in
            "1:flprotocol-cli: Unable to write to C:\Halvora\Parmolet.ini: another program changed it at each of "*) ;;
            *) Wrong=$((Wrong + 1)) && echo "  $Code: $Err" ;;
            esac
        fi
    done
done
touch "$Scratch/stop"
wait "$Writer" || fault "the other program failed"
Counts=$(cat "$Scratch/counts")
rm -rf "$Scratch"
echo "  $Runs switches, $Refusals refused; the other program: $Counts"
Code=$Wrong Out=$Counts Err=
if [ "$Wrong" = 0 ]; then
    echo "ok: every switch beside the other program succeeded or named its change"
else
    fault "switches that failed otherwise"
fi
case $Counts in
*" missing=0") echo "ok: none of the other program's reads found the file missing" ;;
*) fault "the other program's reads found the file missing" ;;
esac
[ "$(ls -A "$Host")" = Parmolet.ini ] || fault "files left beside the host's: $(ls -A "$Host")"
printf '%s' "$Start" >"$File"

# The read-only attribute: --check foresees the refusal that --set meets.
wine attrib +r 'C:\Halvora\Parmolet.ini' >/dev/null
cli --set=http --check
check "--check of a read-only file" 1 ""
has "the foreseen refusal" 'flprotocol-cli: would fail: Unable to write to C:\Halvora\Parmolet.ini: '
cli --set=http
check "--set of a read-only file" 1 ""
has "the refusal" 'flprotocol-cli: Unable to write to C:\Halvora\Parmolet.ini: '
wine attrib -r 'C:\Halvora\Parmolet.ini' >/dev/null
same "the read-only file as it was" "$File" "$Start"

# A folder that refuses new files, the file itself writable: the change is
# made in place, and --check says it would be made so, and why.
if chattr +i "$Host" 2>/dev/null; then
    cli --set=http --check
    check "--check where the folder refuses new files" 0 "would change: ftp -> http (in place, since its folder refuses new files)"
    cli --set=http --check --json
    check "--check --json where the folder refuses new files" 0 '{"config":{"windows":"C:\\Halvora\\Parmolet.ini"},"version":"5","before":"ftp","after":"http","stored_before":'"$Ftp"',"stored_after":'"$Http"',"stored":'"$Ftp"',"changed":true,"check":true,"in_place":"its folder refuses new files"}'
    cli --set=http
    check "--set where the folder refuses new files" 0 "changed: ftp -> http"
    chattr -i "$Host"
    same "the file changed in place" "$File" "${Start}Protocol=http"$'\r\n'"InitDir=korvane/oBRX"$'\r\n'
    printf '%s' "$Start" >"$File"
elif [ -n "${CI:-}" ]; then
    fault "no folder refuses new files (chattr +i)"
else
    echo "skipped: a folder that refuses new files (chattr +i refused here)"
fi

# A host too old, a missing file, a missing host, a ServerPath of the wrong type.
printf '[System]\r\nCD_Version=4\r\n' >"$File"
cli --status
check "a host older than version 5" 4 ""
has "the too-old message" "flprotocol-cli: You should have Halvora Version 5 or above to use this utility"
printf '[System]\r\nOther=5\r\n' >"$File"
cli --status --json
check "a host file without a version" 4 '{"error":{"code":4,"kind":"too-old","message":"You should have Halvora Version 5 or above to use this utility: C:\\Halvora\\Parmolet.ini holds no CD_Version in [System].","path":"C:\\Halvora\\Parmolet.ini","version":null}}'
rm "$File"
cli --status --json
check "a missing host file" 7 '{"error":{"code":7,"kind":"no-config-file","message":"The host'"'"'s configuration file C:\\Halvora\\Parmolet.ini cannot be read: File not found.","path":"C:\\Halvora\\Parmolet.ini","version":null}}'
has "the missing file's message" "cannot be read: "
Long=$(printf 'x%.0s' {1..250})
mkdir -p "$WINEPREFIX/drive_c/$Long"
printf '%s' "$Start" >"$WINEPREFIX/drive_c/$Long/Parmolet.ini"
host_key "C:\\$Long"
cli --status
check "a host's file whose path is too long for Windows" 7 ""
has "the long path's message" "cannot be read: longer than a Windows path may be (259 characters)."
# A folder whose name the ANSI code page cannot hold (no page has a Tibetan
# letter), imported as the registry holds it: never read as the folder its
# '?' would name.
python3 -c 'import sys; sys.stdout.buffer.write(("\ufeffWindows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\OBRX4]\r\n\"ServerPath\"=\"C:\\\\\u0f00\"\r\n").encode("utf-16-le"))' \
    >"$WINEPREFIX/drive_c/unheld.reg"
wine reg import 'C:\unheld.reg' /reg:32 >/dev/null 2>&1
cli --status
check "a host folder that the ANSI code page cannot hold" 7 ""
has "the code page's message" $'flprotocol-cli: The host\'s configuration file C:\\\xE0\xBC\x80\\Parmolet.ini cannot be read: its name has characters that the ANSI code page '
has "what it would be read as" "cannot hold (this program would read it as C:\\?\\Parmolet.ini). Set the system locale"
rm "$WINEPREFIX/drive_c/unheld.reg"
host_key 'C:\Halvora'
printf '%s' "$Start" >"$File"
host_key -
cli --status
check "no host key" 3 ""
has "the not-installed message" "flprotocol-cli: Halvora not installed: the registry holds no HKEY_LOCAL_MACHINE\\Software\\Korvane\\OBRX4 with a ServerPath."
# A 32-bit prefix, as 32-bit Windows, has one registry view, which /reg:64
# writes too: there the key is the program's own.
if [ "${FLP_WINE_ARCH:-win64}" != win32 ]; then
    wine reg add "$HostKey" /v ServerPath /d 'C:\Halvora' /reg:64 /f >/dev/null
    cli --status
    check "the key only in the registry's 64-bit view" 3 ""
    has "the 64-bit view's message" "The key is in the registry's 64-bit view only; the host's installer writes it in the 32-bit view, HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Korvane\\OBRX4: reinstall Halvora, or copy the key there."
    wine reg delete "$HostKey" /reg:64 /f >/dev/null
fi
host_key 5 REG_DWORD
cli --set=http
check "a ServerPath that is a number" 1 ""
has "the registry's error, in one line" "flprotocol-cli: Invalid data type for 'ServerPath': ServerPath of HKEY_LOCAL_MACHINE\\Software\\Korvane\\OBRX4 is a REG_DWORD in the registry's 32-bit view, where the host's folder is a string (REG_SZ): reinstall Halvora, or set it to the folder that holds Parmolet.ini."
host_key 'Halvora'
cli --status
check "a relative ServerPath" 1 ""
has "the relative path's message" "is not an absolute Windows path"

# A write that the system refuses: the file stays as it was, nothing beside it.
if [ -f "$Refused/Parmolet.ini" ]; then
    host_key 'C:\flp-refused'
    Before=$(od -c "$Refused/Parmolet.ini")
    cli --set=http
    check "a refused write" 1 ""
    has "the refusal's message" 'flprotocol-cli: Unable to write to C:\flp-refused\Parmolet.ini: '
    cli --set=http --check
    check "a refused write foreseen" 1 ""
    has "the foreseen refusal's message" 'flprotocol-cli: would fail: Unable to write to C:\flp-refused\Parmolet.ini: '
    [ "$(od -c "$Refused/Parmolet.ini")" = "$Before" ] || fault "the refused file changed"
    [ "$(ls -A "$Refused")" = Parmolet.ini ] || fault "files left beside: $(ls -A "$Refused")"
elif [ -n "${CI:-}" ]; then
    fault "no file that refuses a write"
else
    echo "skipped: a refused write (no file refuses a write here)"
fi

# No Wine prefix on Windows.
host_key 'C:\Halvora'
for Option in --prefix=/tmp --list-prefixes "--status --prefix C:\\"; do
    # shellcheck disable=SC2086 # the options are words
    cli $Option
    check "$Option refused" 2 ""
    has "$Option's sentence" "is for a Wine prefix, and there is none here"
    has "$Option's hint" "Try 'flprotocol-cli --help'."
done
cli
check "no command" 2 ""

echo "$Failures failed"
[ "$Failures" -eq 0 ]
