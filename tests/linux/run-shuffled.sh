#!/usr/bin/env bash
# Runs each GoogleTest binary of a build folder whole, its tests shuffled and
# the whole run three times over, with the environment and working folder of
# its CTest entries, so that a test which leans on what another left behind
# fails. The differential test against Wine is left to its own stage.
#   run-shuffled.sh BUILD_DIR
set -euo pipefail
Build=$1
Failed=0
while IFS=$'\t' read -r Binary Dir Env; do
    # The seed is named so that a failing order can be run again.
    Flags="--gtest_shuffle --gtest_repeat=3 --gtest_random_seed=$((RANDOM % 90000 + 1))"
    echo "== ${Env:+$Env }$Binary $Flags"
    # shellcheck disable=SC2086 # the settings and flags are separate words
    (cd "$Dir" && env $Env timeout 1800 "$Binary" $Flags --gtest_brief=1) || Failed=1
done < <(ctest --test-dir "$Build" --show-only=json-v1 2>/dev/null | python3 -c '
import json, sys
Binaries = {}
for Test in json.load(sys.stdin)["tests"]:
    Command = Test.get("command") or []
    if not any(Arg.startswith("--gtest_filter=") for Arg in Command):
        continue
    Properties = {P["name"]: P["value"] for P in Test.get("properties", [])}
    if "wine" in Properties.get("LABELS", []):
        continue
    Binaries.setdefault(Command[0], (Properties.get("WORKING_DIRECTORY", "."),
                                     " ".join(Properties.get("ENVIRONMENT", []))))
for Binary, (Dir, Env) in Binaries.items():
    print(Binary, Dir, Env, sep="\t")
')
exit $Failed
