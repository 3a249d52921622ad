#!/usr/bin/env python3
"""Fails when a source file includes a project header from a layer that its
own layer may not use. The rule is the table of docs/architecture.md, read from
there, and the other rules below are stated in the same page."""
import pathlib
import re
import sys

Root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
Page = Root / "docs" / "architecture.md"


def LayerTable(Text):
    """Each layer and the layers it may include from, besides its own, from
    the page's table headed "| layer | may use |"."""
    Rows = Text.split("| layer | may use |\n", 1)[1].split("\n\n", 1)[0].splitlines()[1:]
    Table = {}
    for Row in Rows:
        Cells = [Cell.strip() for Cell in Row.strip().strip("|").split("|")]
        Used = Cells[1] if len(Cells) > 1 else ""
        Table[Cells[0].strip("`")] = {Name.strip().strip("`") for Name in Used.split(",") if Name.strip()}
    return Table


Allowed = LayerTable(Page.read_text(encoding="utf-8"))
Allowed["app"] = set(Allowed) - {"app"}
for Layer, Used in Allowed.items():
    for Name in Used - set(Allowed):
        sys.exit(f"{Page}: {Layer} may use {Name}, which is no layer of the table")

# Within the desktop framework the base unit and the controls stand beneath
# the forms: they never reach Forms.h, not even through another header.
Beneath = ("platform/desktop/Classes.", "platform/desktop/Controls.",
           "platform/desktop/qt/Controls.", "platform/desktop/win32/Controls.")
FormsUnit = "platform/desktop/Forms.h"

# A service's own headers: included by the service's sources (and its other
# own headers) and by the tests, never by its interface or from elsewhere.
OwnHeaders = {"platform/registry/linux/RegistryFile.h", "platform/profile/linux/ProfileText.h",
              "platform/profile/linux/ProfileWrite.h", "platform/profile/IniWrite.h",
              "host/HostGateParts.h", "app/CommandLineParts.h"}

# Headers internal to the platform layer: included from platform/ and the tests only.
PlatformOnly = {"platform/text/TextRules.h"}

# The Windows headers come through one fenced header, which takes back the
# macros that would rename the project's own names.
WindowsInclude = re.compile(r'^\s*#\s*include\s*<(windows\.h|winbase\.h|winreg\.h|windef\.h|'
                            r'winuser\.h|winnt\.h|wincon\.h|winver\.h)>', re.M | re.I)
WindowsHeader = "platform/system/win32/Windows.h"

# Qt is the desktop framework's own: no other folder includes a Qt header.
QtInclude = re.compile(r'^\s*#\s*include\s*[<"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>"]*)[>"]', re.M)
QtFolders = ("platform/desktop/", "tests/", "bench/")

Include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def LayerOf(Path):
    for Layer in sorted(Allowed, key=len, reverse=True):
        if Path == Layer or Path.startswith(Layer + "/"):
            return Layer
    return None


Faults = []
Includes = {}
for File in sorted(Root.glob("**/*")):
    if File.suffix not in (".h", ".cpp") or "build" in File.relative_to(Root).parts[0]:
        continue
    Name = File.relative_to(Root).as_posix()
    Own = LayerOf(Name)
    Text = File.read_text(encoding="utf-8", errors="replace")
    Includes[Name] = Include.findall(Text)
    if not Name.startswith(QtFolders):
        for Header in QtInclude.findall(Text):
            Faults.append(f"{Name}: <{Header}> is Qt, which only platform/desktop uses")
    if Name != WindowsHeader:
        for Header in WindowsInclude.findall(Text):
            Faults.append(f"{Name}: <{Header}> is included through {WindowsHeader} only")
    for Target in Includes[Name]:
        if "/" not in Target:
            Faults.append(f"{Name}: \"{Target}\" is not written from the project's root")
            continue
        # A header that the build writes from a template beside it.
        if not (Root / Target).exists() and not (Root / (Target + ".in")).exists():
            Faults.append(f"{Name}: \"{Target}\" does not exist")
            continue
        # A backend's own headers are the desktop's, and those of the tests
        # that drive that backend.
        if ("/qt/" in Target and not Name.startswith(("platform/desktop/", "tests/linux/qt/"))
                and not (Target == "platform/desktop/qt/ChoiceList.h" and Name.startswith("app/linux/"))) or (
                Target.startswith("platform/desktop/win32/")
                and not Name.startswith(("platform/desktop/", "tests/win32/"))):
            Faults.append(f"{Name}: \"{Target}\" is private to platform/desktop")
        Folder = Target.rsplit("/", 1)[0]
        if Target in OwnHeaders and not (
            Name.startswith("tests/")
            or (Name.startswith(Folder + "/") and (Name.endswith(".cpp") or Name in OwnHeaders))
        ):
            Faults.append(f"{Name}: \"{Target}\" is {Folder}'s own")
        if Target in PlatformOnly and not Name.startswith(("platform/", "tests/")):
            Faults.append(f"{Name}: \"{Target}\" is internal to the platform layer")
        Their = LayerOf(Target)
        if Own is None or Their is None or Their == Own:
            continue
        if Their not in Allowed[Own]:
            Faults.append(f"{Name}: {Own} may not use {Their} (\"{Target}\")")


def Reaches(Name, Wanted, Seen):
    """The chain of includes from Name to Wanted, or None."""
    for Target in Includes.get(Name, []):
        if Target == Wanted:
            return [Target]
        if Target not in Seen:
            Seen.add(Target)
            Chain = Reaches(Target, Wanted, Seen)
            if Chain:
                return [Target] + Chain
    return None


for Name in Includes:
    if Name.startswith(Beneath):
        Chain = Reaches(Name, FormsUnit, set())
        if Chain:
            Faults.append(f"{Name}: the controls may not use the forms ({' -> '.join(Chain)})")

for Fault in Faults:
    print(Fault)
sys.exit(1 if Faults else 0)
