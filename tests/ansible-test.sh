#!/usr/bin/env bash
# Runs the README's playbook against localhost on a sample prefix: the first
# run reports a change, the second none, and the file ends as expected.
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
trap 'rm -rf "$Work"' EXIT
bash "$Source/scripts/make-demo-prefix" "$Work/prefix" >/dev/null
Ini="$Work/prefix/drive_c/Program Files/Halvora/Parmolet.ini"
printf 'localhost ansible_connection=local ansible_python_interpreter=%s\n' \
    "$(command -v python3)" >"$Work/inventory"
export ANSIBLE_LOCAL_TEMP="$Work/tmp" ANSIBLE_REMOTE_TEMP="$Work/tmp" ANSIBLE_NOCOLOR=1
export ANSIBLE_HOME="$Work/ansible" ANSIBLE_RETRY_FILES_ENABLED=0
play() {
    ansible-playbook -i "$Work/inventory" "$Source/tests/ansible/flprotocol.yml" \
        -e "flprotocol=$Binary" -e "wineprefix=$Work/prefix" >"$Work/play.log" 2>&1 ||
        { cat "$Work/play.log"; exit 1; }
    grep -E '^localhost +:' "$Work/play.log"
}
Failures=0
First=$(play)
grep -q 'changed=1' <<<"$First" || { echo "first run: $First"; Failures=$((Failures + 1)); }
Second=$(play)
if ! grep -q 'changed=0' <<<"$Second" || ! grep -q 'ok=1' <<<"$Second"; then
    echo "second run: $Second"
    Failures=$((Failures + 1))
fi
printf '[System]\r\nCD_Version=5\r\n\r\n[Freshlane]\r\nServer=upgrade.halvora.example\r\nProtocol=http\r\nInitDir=korvane/oBRX\r\n' >"$Work/expected.ini"
cmp -s "$Ini" "$Work/expected.ini" || { echo "file: $(od -c "$Ini" | head)"; Failures=$((Failures + 1)); }
echo "ansible: first $First; second $Second"
[ "$Failures" = 0 ]
