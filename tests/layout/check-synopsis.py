#!/usr/bin/env python3
"""Fails when README's command line block or the manual page's synopsis says
other than the usage that the program itself prints.
   check-synopsis.py FLPROTOCOL SOURCE_DIR
The usage's forms are its lines that start with the program's name, without
the description that some carry after two or more spaces. Exits 77 (skipped)
when groff is missing, unless CI is set."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

Binary, Root = sys.argv[1], pathlib.Path(sys.argv[2])
Name = pathlib.Path(Binary).name

Help = subprocess.run([Binary, "--help"], capture_output=True, text=True, check=True).stdout
Forms = [re.split(r"\s{2,}", Line.strip())[0]
         for Line in Help.splitlines() if Line.strip().split(" ")[0] == Name]
Faults = [] if Forms else [f"{Binary} --help prints no usage"]

# README: the first fenced block after the "## Command line" heading.
Readme = (Root / "README.md").read_text(encoding="utf-8")
Block = re.search(r"^## Command line\n.*?^```\n(.*?)^```", Readme, re.M | re.S)
Written = Block.group(1).splitlines() if Block else []
if Written != Forms:
    Faults.append("README's command line block:\n  " + "\n  ".join(Written))

# The manual page as it reads, its SYNOPSIS section set on long lines.
if shutil.which("groff") is None:
    print("check-synopsis: groff is not installed (package groff-base)")
    sys.exit(1 if os.environ.get("CI") else 77)
Page = subprocess.run(["groff", "-man", "-Tascii", "-P", "-cbou", "-rLL=300n",
                       str(Root / "packaging" / "linux" / "flprotocol.1.in")],
                      capture_output=True, text=True, check=True).stdout
Synopsis = re.search(r"^SYNOPSIS\n(.*?)\n\n", Page, re.M | re.S)
Printed = [" ".join(Line.split()) for Line in Synopsis.group(1).splitlines()] if Synopsis else []
if Printed != Forms:
    Faults.append("the manual page's synopsis:\n  " + "\n  ".join(Printed))

for Fault in Faults:
    print(f"not the usage of {Name} --help ({' | '.join(Forms)}): {Fault}")
sys.exit(1 if Faults else 0)
