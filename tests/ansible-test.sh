#!/usr/bin/env bash
# Runs the flprotocol module with ansible-core against localhost on a sample
# prefix: a first run is changed, a second ok; --check is changed and leaves
# the file as it was; --diff shows the protocol; a missing host and a refused
# write each fail with the utility's message, and neither is changed.
#   ansible-test.sh FLPROTOCOL SOURCE_DIR
# Exits 77 (skipped) when ansible-playbook is missing, unless CI is set.
set -euo pipefail
Binary=$1
Source=$2
if ! command -v ansible-playbook >/dev/null; then
    echo "ansible: ansible-playbook is not installed"
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi
Work=$(mktemp -d)
trap 'chmod -R u+w "$Work"; rm -rf "$Work"' EXIT
bash "$Source/scripts/make-demo-prefix" "$Work/prefix" >/dev/null
Folder="$Work/prefix/drive_c/Program Files/Halvora"
Ini="$Folder/Parmolet.ini"
printf 'localhost ansible_connection=local ansible_python_interpreter=%s\n' \
    "$(command -v python3)" >"$Work/inventory"
export ANSIBLE_LOCAL_TEMP="$Work/tmp" ANSIBLE_REMOTE_TEMP="$Work/tmp" ANSIBLE_NOCOLOR=1
export ANSIBLE_HOME="$Work/ansible" ANSIBLE_RETRY_FILES_ENABLED=0
export ANSIBLE_LIBRARY="$Source/packaging/ansible"
Failures=0
fail() {
    echo "ansible: $1"
    cat "$Work/play.log"
    Failures=$((Failures + 1))
}
# play PREFIX [ansible-playbook options...]: the run's recap line; the whole
# output stays in play.log.
play() {
    local Prefix=$1
    shift
    ansible-playbook -i "$Work/inventory" "$Source/tests/ansible/flprotocol.yml" \
        -e "flprotocol=$Binary" -e "wineprefix=$Prefix" "$@" >"$Work/play.log" 2>&1 || true
    grep -E '^localhost +:' "$Work/play.log" || echo "no recap"
}
Original=$(od -c "$Ini")

Recap=$(play "$Work/prefix" --check)
grep -q 'changed=1' <<<"$Recap" || fail "--check: $Recap"
[ "$(od -c "$Ini")" = "$Original" ] || fail "--check wrote the file"

Recap=$(play "$Work/prefix" --diff)
grep -q 'changed=1' <<<"$Recap" || fail "first run: $Recap"
logged() { grep -qx -- "$1" "$Work/play.log"; }
{ logged '-protocol: ftp' && logged '+protocol: http'; } || fail "--diff shows no protocol"
printf '[System]\r\nCD_Version=5\r\n\r\n[Freshlane]\r\nServer=upgrade.halvora.example\r\nProtocol=http\r\nInitDir=korvane/oBRX\r\n' >"$Work/expected.ini"
cmp -s "$Ini" "$Work/expected.ini" || fail "file: $(od -c "$Ini" | head)"

Recap=$(play "$Work/prefix")
grep -Eq 'ok=1 +changed=0' <<<"$Recap" || fail "second run: $Recap"

Recap=$(play "$Work/nowhere")
grep -Eq 'changed=0 .*failed=1' <<<"$Recap" || fail "missing host: $Recap"
grep -q 'is not a Wine prefix' "$Work/play.log" || fail "missing host: no message"

# A file without any write permission bit is read-only for root too.
chmod 0444 "$Ini"
chmod 0555 "$Folder"
Recap=$(play "$Work/prefix" -e protocol=ftp)
grep -Eq 'changed=0 .*failed=1' <<<"$Recap" || fail "refused write: $Recap"
{ grep -q 'Unable to write to C:' "$Work/play.log" && grep -q '"rc": 1' "$Work/play.log"; } ||
    fail "refused write: no message"
cmp -s "$Ini" "$Work/expected.ini" || fail "the refused write changed the file"

echo "ansible: $Failures failures"
[ "$Failures" = 0 ]
