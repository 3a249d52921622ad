#!/usr/bin/env bash
# scripts/install-deps while another apt-get update holds the package lists'
# lock: it waits for that update to end and goes on, instead of failing at
# once. apt-get, apt-config, dpkg-query and sudo are stand-ins that act on a
# lists folder of the test's own; the lock is held as apt holds it (fcntl).
#   install-deps-test.sh SOURCE_DIR
set -euo pipefail
Source=$1
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
mkdir -p "$Work/bin" "$Work/lists"
export FLP_TEST_WORK=$Work
cat >"$Work/bin/apt-config" <<'STUB'
#!/bin/sh
echo "Lists='$FLP_TEST_WORK/lists/'"
STUB
cat >"$Work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$Work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
cat >"$Work/bin/apt-get" <<'STUB'
#!/bin/sh
for Arg; do
    case $Arg in
    update)
        if python3 -c 'import fcntl, sys
fcntl.lockf(open(sys.argv[1], "w"), fcntl.LOCK_EX | fcntl.LOCK_NB)' "$FLP_TEST_WORK/lists/lock" 2>/dev/null; then
            echo update >>"$FLP_TEST_WORK/log"
            exit 0
        fi
        echo "E: Could not get lock $FLP_TEST_WORK/lists/lock. It is held by process 1 (apt-get)" >&2
        touch "$FLP_TEST_WORK/refused"
        exit 100
        ;;
    install)
        echo install >>"$FLP_TEST_WORK/log"
        exit 0
        ;;
    esac
done
exit 2
STUB
chmod +x "$Work/bin/"*

# The other update: holds the lock until its standard input closes.
coproc Holder {
    python3 -c 'import fcntl, sys
Lock = open(sys.argv[1], "w")
fcntl.lockf(Lock, fcntl.LOCK_EX)
print("held", flush=True)
sys.stdin.read()' "$Work/lists/lock"
}
read -r Held <&"${Holder[0]}"
[ "$Held" = held ] || { echo "install-deps: the lock was not taken"; exit 1; }

PATH="$Work/bin:$PATH" bash "$Source/scripts/install-deps" >"$Work/out" 2>&1 &
Run=$!
# Until the update has been refused once (or install-deps has ended).
for _ in $(seq 1200); do
    [ -e "$Work/refused" ] && break
    kill -0 "$Run" 2>/dev/null || break
    sleep 0.05
done
Failures=0
[ -e "$Work/refused" ] || { echo "install-deps: the update was never refused"; Failures=1; }
if ! kill -0 "$Run" 2>/dev/null; then
    echo "install-deps: it ended while the lists were locked"
    Failures=1
fi
HolderIn=${Holder[1]}
exec {HolderIn}>&-
Code=0
wait "$Run" || Code=$?
[ "$Code" = 0 ] || { echo "install-deps: exit code $Code"; Failures=1; }
[ "$(cat "$Work/log" 2>/dev/null)" = $'update\ninstall' ] ||
    { echo "install-deps: not an update, then the install: $(cat "$Work/log" 2>/dev/null)"; Failures=1; }
[ "$Failures" = 0 ] || cat "$Work/out"
echo "install-deps: $Failures failures"
[ "$Failures" = 0 ]
