#!/usr/bin/env python3
"""Fails when a source file breaks a rule of the project's layout: which layer
may use which, whose headers are whose, where each system and third-party
header may be included, and what a file built for both platforms may reach.
Every rule is a table of docs/architecture.md, read from there; the rules
that take no table are named in its table of rules, which must name exactly
the rules below.
    check-layers.py [ROOT]"""
import fnmatch
import os
import pathlib
import re
import sys

Root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
Page = Root / "docs" / "architecture.md"

# Every ending of a C or C++ source or header, and a header's template.
SourceEndings = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tpp", ".ixx", ".c", ".cc",
                 ".cpp", ".cxx", ".c++", ".cppm", ".h.in", ".hpp.in")

# The headers that the C and C++ standards name; "std" in the table of
# system headers.
StandardHeaders = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution expected filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream print queue random ranges ratio
regex scoped_allocator semaphore set shared_mutex source_location span spanstream sstream stack
stacktrace stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h
setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h stdint.h stdio.h stdlib.h
stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h wctype.h
""".split())

# The backend folders, by platform: a file beneath none of them is built for
# both.
BackendFolders = {"linux": "Linux", "qt": "Linux", "win32": "Windows"}

# The rules that need no table of their own; the page's table of rules names
# each.
Rules = {"root", "exists", "quoted", "layer", "folder", "shared", "apart", "platform-test", "drawing"}


def Table(Text, Heading):
    """The rows of the page's table whose heading row is Heading, as lists
    of cells."""
    Start = Text.find(Heading + "\n")
    if Start < 0:
        sys.exit(f"{Page}: no table headed {Heading!r}")
    Lines = Text[Start:].split("\n\n", 1)[0].splitlines()[2:]
    return [[Cell.strip() for Cell in Line.strip().strip("|").split("|")] for Line in Lines]


def Names(Cell):
    """The names written in backticks in Cell."""
    return re.findall(r"`([^`]+)`", Cell)


Text = Page.read_text(encoding="utf-8")

Allowed = {}
for Cells in Table(Text, "| layer | may use |"):
    Allowed[Names(Cells[0])[0]] = "every layer" if Cells[1] == "every layer" else set(Names(Cells[1]))
for Layer, Used in list(Allowed.items()):
    if Used == "every layer":
        Allowed[Layer] = set(Allowed) - {Layer}
    for Name in Allowed[Layer] - set(Allowed):
        sys.exit(f"{Page}: {Layer} may use {Name}, which is no layer of the table")

# A service's own headers: included by the service's sources and its other
# own headers and by the tests, never by its interface or from elsewhere.
OwnHeaders = {}
for Cells in Table(Text, "| service | its own headers |"):
    Service = Names(Cells[0])[0]
    for Header in Names(Cells[1]):
        OwnHeaders[f"{Service}/{Header}"] = Service

# Headers (a name, or a folder ending in '/') included only from the folders
# named; the longest match decides.
OnlyFrom = {Names(Cells[0])[0]: tuple(Names(Cells[1]))
            for Cells in Table(Text, "| headers | included only from |")}

# The one header of a service at its folder's top that includes its backends'.
Dispatch = {f"{Names(Cells[0])[0]}/{Names(Cells[1])[0]}"
            for Cells in Table(Text, "| service | dispatch header |")}

# The system and third-party headers, each group with where it may be
# included; the first group whose names match decides.
SystemGroups = []
for Cells in Table(Text, "| system headers | names | included only in |"):
    SystemGroups.append((Cells[0], Names(Cells[1]), "everywhere" if Cells[2] == "everywhere"
                         else Names(Cells[2])))

# Units that never reach a header, not even through another header.
NeverReach = [(Names(Cells[0]), Names(Cells[1])[0])
              for Cells in Table(Text, "| units | never reach |")]

# The folders the page names, in the tables of layers and of folders.
Named = set(Allowed) | {Name.rstrip("/") for Cells in Table(Text, "| folder | what it holds |")
                        for Name in Names(Cells[0])}

# The drawing's arrows, from the user to the used, by the layers' names.
Drawing = Text.split("```mermaid\n", 1)[1].split("```", 1)[0] if "```mermaid\n" in Text else ""
Nodes = {Node: Label.split(":", 1)[0].rstrip("/")
         for Node, Label in re.findall(r'^\s*(\w+)\["([^"]+)"\]\s*$', Drawing, re.M)}
Drawn = set()
for User, Used in re.findall(r"^\s*(\w+)\s*-->\s*(\w+)\s*$", Drawing, re.M):
    if User not in Nodes or Used not in Nodes:
        sys.exit(f"{Page}: the drawing's arrow {User} --> {Used} joins a box it does not label")
    Drawn.add((Nodes[User], Nodes[Used]))

Listed = {Names(Cells[0])[0] for Cells in Table(Text, "| rule | what it says |")}
if Listed != Rules:
    sys.exit(f"{Page}: the table of rules names {sorted(Listed)}, the check keeps {sorted(Rules)}")

Include = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
PlatformTest = re.compile(r"\b_WIN32\b|\b__linux__\b|\b__unix__\b|\b_MSC_VER\b|\b__MINGW32__\b")


def LayerOf(Path):
    for Layer in sorted(Allowed, key=len, reverse=True):
        if Path == Layer or Path.startswith(Layer + "/"):
            return Layer
    return None


def PlatformOf(Path):
    """The platform that Path is built for alone, or None for both."""
    for Part in Path.split("/")[:-1]:
        if Part in BackendFolders:
            return BackendFolders[Part]
    return None


def Matches(Path, Patterns):
    return any(fnmatch.fnmatchcase(Path, Pattern) for Pattern in Patterns)


def Skipped(Part):
    return Part.startswith((".", "build"))


Faults = []
for Folder in sorted(Root.iterdir()):
    if Folder.is_dir() and not Skipped(Folder.name) and Folder.name not in {
            Name.split("/", 1)[0] for Name in Named}:
        Faults.append(f"{Folder.name}/: a folder that docs/architecture.md does not name")

Includes = {}
Uses = set()
def Files():
    """Every C and C++ file of the tree, but in the build folders."""
    for Folder, Subfolders, Names in os.walk(Root):
        if pathlib.Path(Folder) == Root:
            Subfolders[:] = [Sub for Sub in Subfolders if not Skipped(Sub)]
        Subfolders.sort()
        for Name in sorted(Names):
            if Name.endswith(SourceEndings):
                yield pathlib.Path(Folder) / Name


for File in Files():
    Relative = File.relative_to(Root)
    Name = Relative.as_posix()
    Own = LayerOf(Name)
    if Own is None:
        Faults.append(f"{Name}: in no layer of docs/architecture.md")
    Text = File.read_text(encoding="utf-8", errors="replace")
    Mine = PlatformOf(Name)
    if PlatformTest.search(Text) and Mine != "Windows" and Name not in Dispatch:
        Faults.append(f"{Name}: tests the platform, which only a dispatch header does")
    Includes[Name] = []
    for Mark, Target in Include.findall(Text):
        Project = "/" in Target and (Root / Target.split("/", 1)[0]).is_dir() and (
            (Root / Target).exists() or (Root / (Target + ".in")).exists())
        if Mark == "<" and not Project:
            for Group, Patterns, Where in SystemGroups:
                Standard = "std" in Patterns and Target in StandardHeaders
                if Standard or Matches(Target, [Pattern for Pattern in Patterns if Pattern != "std"]):
                    if Where != "everywhere" and not Matches(Name, Where):
                        Faults.append(f"{Name}: <{Target}> is {Group}, included only in "
                                      + ", ".join(Where))
                    break
            continue
        if Mark == "<":
            Faults.append(f"{Name}: <{Target}> is the project's, included in quotes")
        if "/" not in Target:
            Faults.append(f"{Name}: \"{Target}\" is not written from the project's root")
            continue
        # A header that the build writes from a template beside it.
        if not Project:
            Faults.append(f"{Name}: \"{Target}\" does not exist")
            continue
        Includes[Name].append(Target)
        Theirs = PlatformOf(Target)
        if Theirs and Mine is None and Name not in Dispatch:
            Faults.append(f"{Name}: \"{Target}\" is {Theirs}'s alone; a file for both platforms "
                          "reaches it through its dispatch header")
        elif Theirs and Mine and Theirs != Mine:
            Faults.append(f"{Name}: \"{Target}\" is {Theirs}'s, this file {Mine}'s")
        Keys = [Key for Key in OnlyFrom if Target == Key or (Key.endswith("/") and Target.startswith(Key))]
        if Keys:
            Key = max(Keys, key=len)
            if not Name.startswith(OnlyFrom[Key]):
                Faults.append(f"{Name}: \"{Target}\" is included only from " + ", ".join(OnlyFrom[Key]))
        Service = OwnHeaders.get(Target)
        if Service and not (Name.startswith("tests/") or (
                Name.startswith(Service + "/") and (not Name.endswith(".h") or Name in OwnHeaders))):
            Faults.append(f"{Name}: \"{Target}\" is {Service}'s own")
        Their = LayerOf(Target)
        if Own is None or Their is None or Their == Own:
            continue
        if Their not in Allowed[Own]:
            Faults.append(f"{Name}: {Own} may not use {Their} (\"{Target}\")")
        Uses.add((Own, Their))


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
    for Units, Wanted in NeverReach:
        if Matches(Name, Units):
            Chain = Reaches(Name, Wanted, set())
            if Chain:
                Faults.append(f"{Name}: never reaches {Wanted} ({' -> '.join(Chain)})")

# The drawing shows the program's layers: the tests and the benchmarks use
# them all.
Program = {(User, Used) for User, Used in Uses if User in Nodes.values()}
for User, Used in sorted(Program - Drawn):
    Faults.append(f"{Page}: the drawing lacks the arrow {User} --> {Used}, which the includes make")
for User, Used in sorted(Drawn - Program):
    Faults.append(f"{Page}: the drawing's arrow {User} --> {Used} is no include's")

for Fault in Faults:
    print(Fault)
sys.exit(1 if Faults else 0)
