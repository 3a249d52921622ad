#!/usr/bin/env bash
# The throwaway Wine prefix of the Windows tests:
#   wine-prefix.sh make PREFIX     a new prefix (WINEARCH from FLP_WINE_ARCH; a copy
#                                  of one kept in FLP_WINE_PREFIX_CACHE, where set), the
#                                  registry keys of the services' test, and a
#                                  host file that refuses every write
#   wine-prefix.sh remove PREFIX   ends its server and removes it
# Without Wine the tests are skipped (exit 77), except under CI, where that
# fails.
set -euo pipefail
Action=$1
export WINEPREFIX=$2
Refused=$WINEPREFIX/drive_c/flp-refused

Missing=()
for Tool in wine wineboot wineserver; do
    command -v "$Tool" >/dev/null || Missing+=("$Tool")
done
if [ ${#Missing[@]} -ne 0 ]; then
    echo "windows tests skipped: ${Missing[*]} not installed (packages wine, wine64)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi

remove() {
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
        chattr -i "$Refused/Parmolet.ini" 2>/dev/null || true
        chmod -R u+w "$Refused" 2>/dev/null || true
        rm -rf "$WINEPREFIX"
    fi
}

if [ "$Action" = remove ]; then
    remove
    exit 0
fi

remove
mkdir -p "$(dirname "$WINEPREFIX")"
export WINEARCH=${FLP_WINE_ARCH:-win64}
Version=$(wine --version)
echo "windows tests: making a $WINEARCH prefix with $Version"
Log=$(mktemp)
trap 'rm -f "$Log"' EXIT
boot() {
    WINEPREFIX=$1 wineboot -i >"$Log" 2>&1 || { cat "$Log"; exit 1; }
    WINEPREFIX=$1 wineserver -w
}
# With FLP_WINE_PREFIX_CACHE, a new prefix is a copy of one made there once
# for this Wine and width: made under qemu-user, a prefix takes minutes.
if [ -n "${FLP_WINE_PREFIX_CACHE:-}" ]; then
    Template=$FLP_WINE_PREFIX_CACHE/$WINEARCH-$(printf '%s' "$Version" | tr -c 'A-Za-z0-9.~+-' _)
    mkdir -p "$FLP_WINE_PREFIX_CACHE"
    (
        flock 9
        if [ ! -f "$Template/.flprotocol-ready" ]; then
            rm -rf "$Template"
            boot "$Template"
            touch "$Template/.flprotocol-ready"
        fi
    ) 9>"$Template.lock"
    cp -a "$Template" "$WINEPREFIX"
    rm "$WINEPREFIX/.flprotocol-ready"
else
    boot "$WINEPREFIX"
fi
# One server for the whole stage, so that each program starts quickly;
# "remove" ends it.
wineserver -p </dev/null >/dev/null 2>&1

# Windows that Wine draws and places itself, frame and caption included, not
# left to a window manager: the displays of the tests have none, and Wine
# would wait two seconds for one each time a window is hidden.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

# The keys that the services' test reads. The program reads the registry's
# 32-bit view; a plain "reg add" picks a view by itself, so each names one.
Key='HKLM\Software\FlpTest'
add() { wine reg add "$Key\\$1" /v Value /t "$2" /d "$3" "/reg:$4" /f >/dev/null 2>&1; }
add Text REG_SZ 'C:\Halvora' 32
add Empty REG_SZ '' 32
add Number REG_DWORD 5 32
add Expand REG_EXPAND_SZ '%SystemDrive%\Halvora' 32
add Only64 REG_SZ 64 64
add Only32 REG_SZ 32 32
wine reg add "$Key\\NoValue" /reg:32 /f >/dev/null 2>&1

# A host file that refuses every write. Root writes a file whatever its mode,
# in Wine too, but not an immutable one.
mkdir -p "$Refused"
printf '[System]\r\nCD_Version=5\r\n' >"$Refused/Parmolet.ini"
if [ "$(id -u)" -eq 0 ]; then
    chattr +i "$Refused/Parmolet.ini" || {
        echo "windows tests: chattr +i refused here: no file refuses root's write"
        rm -rf "$Refused"
    }
else
    chmod a-w "$Refused/Parmolet.ini" "$Refused"
fi
echo "windows tests: prefix ready in $WINEPREFIX"
