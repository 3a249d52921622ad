#!/usr/bin/env bash
# The bash completion: a table of command lines and what completes them; its
# options are those that --help gives.
#   completion-test.sh FLPROTOCOL SOURCE_DIR
set -euo pipefail
Binary=$1
Source=$2
# shellcheck source=/dev/null
source "$Source/packaging/linux/bash-completion/flprotocol"
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
mkdir -p "$Work/pfx-a" "$Work/pfx-b" && : >"$Work/pfx-file"
Failures=0
# check "WORDS" "EXPECTED": the words up to the cursor, the last being the
# one completed, as bash splits them.
check() {
    read -ra COMP_WORDS <<<"$1"
    if [[ $1 == *" " ]]; then COMP_WORDS+=(""); fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _flprotocol
    local Got
    Got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
    if [ "$Got" != "$2" ]; then
        echo "completion of \"$1\": \"$Got\", expected \"$2\""
        Failures=$((Failures + 1))
    fi
}
check "flprotocol --set " "ftp http"
check "flprotocol --set h" "http"
check "flprotocol --set = " "ftp http"
check "flprotocol --set = f" "ftp"
check "flprotocol --st" "--status"
check "flprotocol --l" "--list-prefixes"
check "flprotocol --prefix $Work/pfx-" "$Work/pfx-a $Work/pfx-b"
check "flprotocol --prefix = $Work/pfx-" "$Work/pfx-a $Work/pfx-b"
check "flprotocol --status --prefix $Work/pfx-a --j" "--json"
Options=$(printf '%s\n' --status --set --check --quiet --prefix --json --list-prefixes --help --version | sort | paste -sd' ')
check "flprotocol -" "$Options"
Help=$("$Binary" --help | grep -oE -- '--[a-z-]+' | sort -u | paste -sd' ')
[ "$Help" = "$Options" ] || { echo "--help gives \"$Help\""; Failures=$((Failures + 1)); }
echo "completion: $Failures failures"
[ "$Failures" = 0 ]
