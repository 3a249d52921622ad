#!/usr/bin/env bash
# The differential test against Wine, and its fuzzer:
#   run-wine-differential.sh BINARY WORK_FOLDER [SAMPLES_FOLDER] [-- ARGUMENTS]
# Builds the oracle program with the mingw-w64 cross compiler, makes a
# throwaway Wine prefix, and runs BINARY (with ARGUMENTS) against it. Wine and the cross
# compiler are needed only here; without them the test is skipped (exit 77),
# except under CI, where that fails.
set -euo pipefail
Binary=$1
Work=$2
shift 2
Samples=${FLP_SAMPLES:-}
if [ $# -gt 0 ] && [ "$1" != -- ]; then
    Samples=${FLP_SAMPLES:-$1}
    shift
fi
[ "${1:-}" = -- ] && shift
Here=$(cd "$(dirname "$0")" && pwd)

Missing=()
for Tool in wine wineboot wineserver x86_64-w64-mingw32-gcc; do
    command -v "$Tool" >/dev/null || Missing+=("$Tool")
done
if [ ${#Missing[@]} -ne 0 ]; then
    echo "wine differential skipped: ${Missing[*]} not installed (packages wine, wine64, gcc-mingw-w64-x86-64)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi

mkdir -p "$Work"
x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -o "$Work/profile-oracle.exe" "$Here/ProfileOracle.c" -ladvapi32

Scratch=$(mktemp -d)
export WINEPREFIX=$Scratch/prefix
export WINEDEBUG=-all
# No Mono or Gecko installer, and no window: the oracle is a console program.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$Scratch"
}
trap cleanup EXIT
echo "wine differential: making a prefix with $(wine --version)"
wineboot -i >"$Scratch/wineboot.log" 2>&1 || { cat "$Scratch/wineboot.log"; exit 1; }
wineserver -w
# One server for the whole run, so the oracle's runs start quickly.
wineserver -p
FLP_WINE_ORACLE=$Work/profile-oracle.exe FLP_SAMPLES=$Samples "$Binary" "$@"
