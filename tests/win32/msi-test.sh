#!/usr/bin/env bash
# The installer under Wine, as an administrator deploys it: a silent install,
# the programs in their folder, the Start-menu shortcut, the window program
# started from the shortcut's target, a silent removal that leaves the prefix
# as it was (files, folders, shortcut, registry); then the same install with
# the later version over it, which must replace it, and its removal; and
# another build of the same version over it, which must replace it too.
#   msi-test.sh INSTALLER.msi LATER.msi REBUILT.msi PROBE.exe PREFIX ARTIFACTS [INSTALLER32.msi]
# REBUILT.msi is INSTALLER.msi built again: the same version, another
# product code.
# PROBE.exe is the end-to-end tests' probe (tests/win32/probe), which reads
# the windows' texts.
# PREFIX is a prefix of its own, made here with wine-prefix.sh and removed at
# the end, so that what the removal leaves is this test's alone.
# INSTALLER32.msi, the 32-bit programs' installer, is given where the prefix
# is a 64-bit one on a machine that runs no 32-bit code: it is installed and
# removed the same way, into "Program Files (x86)", but its programs, which
# cannot run here, are not started.
# The 32-bit installer as INSTALLER.msi in a 64-bit prefix (FLP_WINE_ARCH
# win64), where Wine runs 32-bit programs, goes the whole way: its programs
# into "Program Files (x86)", listed for removal in the registry's 32-bit
# view, started and upgraded as in a prefix of their own width.
set -euo pipefail
Msi=$1
Later=$2
Rebuilt=$3
Probe=$4
export WINEPREFIX=$5
Artifacts=$6
Msi32=${7:-}
Here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/linux/e2e/lib.sh
source "$Here/../linux/e2e/lib.sh" "" "$Here/../.." "$Artifacts"
require_tools Xvfb xdotool xwininfo msiinfo python3
trap 'bash "$Here/wine-prefix.sh" remove "$WINEPREFIX"; cleanup' EXIT
# Every Wine program here runs on the display, so that the prefix's desktop
# is made on it. Wine's menu builder, which would copy the shortcut into the
# Linux desktop's menus (under HOME), is left out: Windows has none.
start_display
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"
bash "$Here/wine-prefix.sh" make "$WINEPREFIX"

# Where the programs go: "[ProgramFilesFolder]FL Protocol", C:\Program Files
# in a prefix of the programs' own width, C:\Program Files (x86) for 32-bit
# programs in a 64-bit prefix.
Folder='C:\Program Files\FL Protocol'
Folder32='C:\Program Files (x86)\FL Protocol'
Uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' '$1 == "ProductCode" { print $2 }'; }
# registered MSI: whether the product is listed for removal, in the
# registry's 32-bit view for the 32-bit installer in a 64-bit prefix.
# wow64 MSI: whether a 32-bit installer goes into a 64-bit prefix.
wow64() {
    [ "$1" = "$Msi32" ] && return 0
    [ "${FLP_WINE_ARCH:-win64}" = win64 ] &&
        msiinfo suminfo "$1" | grep -q -x 'Template: Intel;[0-9]*'
}
registered() {
    local View=()
    wow64 "$1" && View=(/reg:32)
    wine reg query "$Uninstall\\$(product_code "$1")" "${View[@]}" >/dev/null 2>&1
}

# The prefix's files and the registry's software keys but Wine's own, to be
# found again after a removal (the rest of the registry is the hardware's,
# and with Wine's settings what Wine fills in when the display's desktop
# starts). What a first install adds for good, and every Windows has from
# the start, is left out: C:\windows\Installer, the cache of installers,
# when empty, and the empty keys in which the installer files its products
# and lists the 32-bit ones for removal.
Installer='Microsoft\Windows\CurrentVersion\Installer'
Containers=()
for Key in 'Classes\Installer' 'Classes\Installer\Features' 'Classes\Installer\Products' \
    'Classes\Installer\UpgradeCodes' "$Installer\UpgradeCodes" "$Installer\UserData" \
    "$Installer\UserData\S-1-5-18" "$Installer\UserData\S-1-5-18\Components" \
    "$Installer\UserData\S-1-5-18\Products" \
    'Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'; do
    Containers+=(-e "[HKEY_LOCAL_MACHINE\\Software\\$Key]")
done
state() {
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows/Installer -prune -o -print | sort)
    find "$WINEPREFIX/drive_c/windows/Installer" -mindepth 1 2>/dev/null || true
    local Root
    for Root in HKEY_LOCAL_MACHINE HKEY_CURRENT_USER; do
        wine regedit /e "$(winepath -w "$Work/registry.reg")" "$Root\\Software"
        iconv -f UTF-16 -t UTF-8 "$Work/registry.reg" | tr -d '\r' |
            awk '/^\[/ { Wine = index($0, "[HKEY_CURRENT_USER\\Software\\Wine\\") == 1 } !Wine' |
            grep -v -x -F -e '' "${Containers[@]}"
    done
}

# The machine's PATH, as the installer writes it.
machine_path() {
    wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
        /v PATH 2>/dev/null | tr -d '\r' | awk '$1 == "PATH" { $1 = ""; $2 = ""; print }'
}
on_path() {
    case ";$(machine_path | sed 's/^ *//');" in
    *";$1;"* | *";$1\;"*) return 0 ;;
    *) return 1 ;;
    esac
}

msiexec() {
    Scenario="msiexec $1 $(basename "$2")"
    local Code=0
    wine msiexec "$1" "$(winepath -w "$2")" /qn || Code=$?
    [ "$Code" = 0 ] || fail "exit code $Code"
}

# installed MSI FOLDER [run]: the programs and the licence in FOLDER, FOLDER
# on the machine's PATH, one shortcut in the
# Start menu to the window program there, the product registered for
# removal; with "run", the installed command line runs.
installed() {
    Scenario="installed $(basename "$1")"
    local Names Links Target Version
    Names=$(find "$(winepath -u "$2")" -mindepth 1 -printf '%f\n' 2>/dev/null | sort | tr '\n' ' ')
    [ "$Names" = "LICENSE.txt flprotocol-cli.exe flprotocol.exe " ] || fail "$2 holds: $Names"
    if [ -n "${3:-}" ]; then
        Version=$(wine "$2\\flprotocol-cli.exe" --version 2>&1) || fail "the installed command line: $Version"
        case $Version in
        "flprotocol-cli "[0-9]*) ;;
        *) fail "the installed command line's --version: $Version" ;;
        esac
    fi
    # Wine puts a per-machine shortcut in the user's Start menu, where
    # Windows puts it in everyone's (C:\ProgramData): either is the Start
    # menu's "Programs".
    mapfile -t Links < <(find "$WINEPREFIX/drive_c" -name '*.lnk' \
        -path '*/Microsoft/Windows/Start Menu/Programs/*')
    if [ "${#Links[@]}" != 1 ] || [ "$(basename "${Links[0]}")" != "FL Protocol.lnk" ]; then
        fail "the Start menu's shortcuts: ${Links[*]}"
        return
    fi
    mapfile -t Target < <(python3 "$Here/shortcut-target.py" "${Links[0]}")
    [ "${Target[0]}" = "$2\\flprotocol.exe" ] || fail "the shortcut starts ${Target[0]}"
    [ "${Target[1]%\\}" = "$2" ] || fail "the shortcut starts in ${Target[1]}"
    registered "$1" || fail "not registered for removal"
    on_path "$2" || fail "the machine's PATH does not hold $2: $(machine_path)"
    Shortcut=${Links[0]}
}

# The window program as a person starts it, from the shortcut's target: this
# prefix has no host, so it shows the box "Halvora not installed" captioned
# with the application's title, and ends with exit code 0 once the box is
# closed.
start_from_shortcut() {
    Scenario="the window program from the Start menu"
    local Target Box Seen Lines
    # Read whole: a reader that stops after the first line would leave the
    # script a broken pipe.
    mapfile -t Lines < <(python3 "$Here/shortcut-target.py" "$Shortcut")
    Target=${Lines[0]}
    (cd "$(winepath -u "$Folder")" && exec wine "$Target") >"$Work/out.log" 2>&1 &
    Pid=$!
    Box=$(wait_window "FL Protocol") || { fail "no box captioned \"FL Protocol\""; return; }
    Seen=$(wine "$Probe" wait "FL Protocol" --process flprotocol.exe --timeout-ms 60000) ||
        fail "the probe finds no box of flprotocol.exe"
    python3 -c 'import json, sys
Texts = [Child["text"] for Child in json.loads(sys.argv[1])["children"]]
sys.exit(not ("Halvora not installed" in Texts and "OK" in Texts))' "$Seen" ||
        fail "the box is not \"Halvora not installed\" with OK: $Seen"
    screenshot "$Box" installed-not-installed-box
    dismiss "$Box" Return
    expect_exit 0
}

removed() {
    Scenario="after the removal of $(basename "$1")"
    state >"$Work/after"
    diff "$Work/before" "$Work/after" >"$Work/diff" || fail "left behind: $(head -n 40 "$Work/diff")"
    ! registered "$1" || fail "still registered"
    ! on_path "$Folder" || fail "the machine's PATH still holds $Folder: $(machine_path)"
}

wow64 "$Msi" && Folder=$Folder32
state >"$Work/before"
msiexec /i "$Msi"
installed "$Msi" "$Folder" run
[ -n "${Shortcut:-}" ] && start_from_shortcut
msiexec /x "$Msi"
removed "$Msi"

# A later version over this one: one product left, the later one.
msiexec /i "$Msi"
msiexec /i "$Later"
installed "$Later" "$Folder" run
Scenario="the later version over the earlier one"
! registered "$Msi" || fail "the earlier version is still registered"
msiexec /x "$Later"
removed "$Later"

# Another build of the same version over this one: it replaces it, as an
# administrator who rebuilt the package expects, and one product is left.
msiexec /i "$Msi"
msiexec /i "$Rebuilt"
installed "$Rebuilt" "$Folder" run
Scenario="another build of the same version over the first"
[ "$(product_code "$Msi")" != "$(product_code "$Rebuilt")" ] || fail "the builds share a product code"
! registered "$Msi" || fail "the first build is still registered beside the other"
msiexec /x "$Rebuilt"
removed "$Rebuilt"

if [ -n "$Msi32" ]; then
    msiexec /i "$Msi32"
    installed "$Msi32" "$Folder32"
    msiexec /x "$Msi32"
    removed "$Msi32"
fi

echo "msi: $Failures failures"
[ "$Failures" = 0 ]
