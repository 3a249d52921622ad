#!/usr/bin/env bash
# Runs the flprotocol module with ansible-core against localhost on a sample
# prefix: a first run is changed, a second ok; --check is changed and leaves
# the file as it was; --diff shows the lines of [Freshlane] that change under
# the file's name, also when the protocol stays; a missing host and a refused
# write each fail with the utility's message, and neither is changed; in check
# mode the refused write would fail. A read without a protocol returns the
# state, every key it returns documented; the utility's warnings are the
# task's.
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
export ANSIBLE_LIBRARY="$Source/packaging/linux/ansible"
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
    ansible-playbook -i "$Work/inventory" "$Source/tests/linux/ansible/flprotocol.yml" \
        -e "flprotocol=$Binary" -e "wineprefix=$Prefix" "$@" >"$Work/play.log" 2>&1 || true
    grep -E '^localhost +:' "$Work/play.log" || echo "no recap"
}
# read [ansible-playbook options...]: reads without a protocol; what the
# module returned goes to result.json, the output to play.log.
read_state() {
    rm -f "$Work/result.json"
    ansible-playbook -i "$Work/inventory" "$Source/tests/linux/ansible/flprotocol-read.yml" \
        -e "flprotocol=$Binary" -e "result_file=$Work/result.json" "$@" >"$Work/play.log" 2>&1 ||
        true
}
# returned PYTHON_CONDITION: whether result.json (R) meets it.
returned() {
    python3 -c 'import json, sys; R = json.load(open(sys.argv[1])); sys.exit(not eval("(" + sys.argv[2] + ")"))' \
        "$Work/result.json" "$1" 2>/dev/null
}
logged() { grep -qxF -- "$1" "$Work/play.log"; }
Original=$(od -c "$Ini")

Recap=$(play "$Work/prefix" --check)
grep -q 'changed=1' <<<"$Recap" || fail "--check: $Recap"
[ "$(od -c "$Ini")" = "$Original" ] || fail "--check wrote the file"

Recap=$(play "$Work/prefix" --diff)
grep -q 'changed=1' <<<"$Recap" || fail "first run: $Recap"
Linux="$Work/prefix/dosdevices/c:/Program Files/Halvora/Parmolet.ini"
{ logged "--- before: $Linux [Freshlane]" && logged "+++ after: $Linux [Freshlane]" &&
    logged '+Protocol=http' && logged '+InitDir=korvane/oBRX'; } ||
    fail "--diff shows not the lines that change"
Head='[System]\r\nCD_Version=5\r\n\r\n[Freshlane]\r\nServer=upgrade.halvora.example\r\n'
# shellcheck disable=SC2059 # the format is the file's bytes
printf "${Head}Protocol=http\r\nInitDir=korvane/oBRX\r\n" >"$Work/expected.ini"
cmp -s "$Ini" "$Work/expected.ini" || fail "file: $(od -c "$Ini" | head)"

Recap=$(play "$Work/prefix")
grep -Eq 'ok=1 +changed=0' <<<"$Recap" || fail "second run: $Recap"

# The protocol stays http while InitDir is added: a change, with its diff.
# shellcheck disable=SC2059
printf "${Head}Protocol=http\r\n" >"$Ini"
Recap=$(play "$Work/prefix" --diff)
grep -q 'changed=1' <<<"$Recap" || fail "InitDir added: $Recap"
{ logged ' Protocol=http' && logged '+InitDir=korvane/oBRX'; } || fail "InitDir added: no diff"
cmp -s "$Ini" "$Work/expected.ini" || fail "InitDir added: $(od -c "$Ini" | head)"

# A section that the switch adds is not shown as one the file held.
cp "$Ini" "$Work/saved.ini"
printf '[System]\r\nCD_Version=5\r\n' >"$Ini"
Recap=$(play "$Work/prefix" --diff)
grep -q 'changed=1' <<<"$Recap" || fail "section added: $Recap"
{ logged '+Protocol=http' && ! grep -qF -- '[Freshlane]' <(grep -v -e '^--- ' -e '^+++ ' "$Work/play.log"); } ||
    fail "section added: the diff shows [Freshlane] as held"
cp "$Work/saved.ini" "$Ini"

# A read returns what --status --json gives, and changes nothing; every key
# the module returns, on success and on failure, is documented.
ANSIBLE_LIBRARY="$Source/packaging/linux/ansible" ansible-doc -t module --json flprotocol \
    >"$Work/doc.json" 2>"$Work/play.log" || fail "ansible-doc"
Standard="{'changed', 'failed', 'msg', 'invocation', 'warnings', 'diff'}"
documented() {
    returned "not set(R) - $Standard - set(json.load(open('$Work/doc.json'))['flprotocol']['return'])" ||
        fail "$1: keys not in RETURN: $(cat "$Work/result.json")"
}
read_state -e "wineprefix=$Work/prefix"
returned "R['before'] == R['after'] == 'http' and not R['changed'] and R['version'] == '5'
    and R['stored_before'] == R['stored_after'] == {'Protocol': 'http', 'InitDir': 'korvane/oBRX'}
    and R['config']['linux'] == '$Linux' and R['wineserver_running'] is False" ||
    fail "read: $(cat "$Work/result.json")"
documented read
cmp -s "$Ini" "$Work/expected.ini" || fail "the read changed the file"

# A warning of the utility is the task's: here, that ~/.wine is used while a
# launcher's prefix holds the host too.
mkdir "$Work/home"
bash "$Source/scripts/make-demo-prefix" "$Work/home/.wine" >/dev/null
bash "$Source/scripts/make-demo-prefix" "$Work/home/.cxoffice/Halvora" >/dev/null
HOME="$Work/home" read_state
returned "R['prefix'] == '$Work/home/.wine'" || fail "no prefix given: $(cat "$Work/result.json")"
grep -q "^\[WARNING\]: using $Work/home/.wine" "$Work/play.log" || fail "the warning is not the task's"

# The warnings come with a failure too, and the failure's message is not one.
rm "$Work/home/.wine/drive_c/Program Files/Halvora/Parmolet.ini"
HOME="$Work/home" read_state
returned "R['failed'] and R['rc'] == 7" || fail "no file: $(cat "$Work/result.json")"
grep -q "^\[WARNING\]: using $Work/home/.wine" "$Work/play.log" ||
    fail "the warning is lost on a failure"
returned "not [W for W in R.get('warnings', []) if W == R['msg']]" ||
    fail "the failure's message is a warning: $(cat "$Work/result.json")"

Recap=$(play "$Work/nowhere")
grep -Eq 'changed=0 .*failed=1' <<<"$Recap" || fail "missing host: $Recap"
grep -q 'is not a Wine prefix' "$Work/play.log" || fail "missing host: no message"
read_state -e "wineprefix=$Work/nowhere"
# A key named "path" would have Ansible add that file's owner and mode.
returned "R['failed'] and R['rc'] == 8 and R['kind'] == 'not-prefix'
    and R['fault_path'] == '$Work/nowhere' and 'path' not in R" ||
    fail "missing host: $(cat "$Work/result.json")"
documented "missing host"

# A file without any write permission bit is read-only for root too.
chmod 0444 "$Ini"
chmod 0555 "$Folder"
Recap=$(play "$Work/prefix" -e protocol=ftp)
grep -Eq 'changed=0 .*failed=1' <<<"$Recap" || fail "refused write: $Recap"
{ grep -q 'Unable to write to C:' "$Work/play.log" && grep -q '"rc": 1' "$Work/play.log"; } ||
    fail "refused write: no message"
cmp -s "$Ini" "$Work/expected.ini" || fail "the refused write changed the file"
Recap=$(play "$Work/prefix" -e protocol=ftp --check)
grep -Eq 'changed=0 .*failed=1' <<<"$Recap" || fail "refused write foreseen: $Recap"
grep -q '"msg": "would fail: Unable to write to C:' "$Work/play.log" ||
    fail "refused write foreseen: no message"

echo "ansible: $Failures failures"
[ "$Failures" = 0 ]
