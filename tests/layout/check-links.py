#!/usr/bin/env python3
"""Fails when a link between the project's documents (README.md, docs/*.md,
bench/README.md) names a file that is not there, or a heading that the file
does not have, as a code host makes the headings' anchors.
   check-links.py SOURCE_DIR"""
import pathlib
import re
import sys

Root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
Link = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
Fence = re.compile(r"^```.*?^```", re.M | re.S)


def Anchors(File):
    Text = Fence.sub("", File.read_text(encoding="utf-8"))
    Result = set()
    for Heading in re.findall(r"^#+ +(.*?) *$", Text, re.M):
        Slug = re.sub(r"[^\w\- ]", "", Heading.lower()).replace(" ", "-")
        Result.add(Slug)
    return Result


Faults = []
Documents = [Root / "README.md", Root / "bench" / "README.md", *sorted((Root / "docs").glob("*.md"))]
for Document in Documents:
    Text = Fence.sub("", Document.read_text(encoding="utf-8"))
    for Target in Link.findall(Text):
        if re.match(r"[a-z]+:", Target):
            continue
        Path, _, Anchor = Target.partition("#")
        File = (Document.parent / Path).resolve() if Path else Document
        Name = Document.relative_to(Root).as_posix()
        if not File.exists():
            Faults.append(f"{Name}: {Target}: no such file")
        elif Anchor and (File.is_dir() or Anchor not in Anchors(File)):
            Faults.append(f"{Name}: {Target}: no such heading")
for Fault in Faults:
    print(Fault)
sys.exit(1 if Faults else 0)
