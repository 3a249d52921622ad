#!/usr/bin/env python3
"""The layer check itself: it passes the project's tree, and fails a copy of
it (its sources and docs/architecture.md, in a temporary folder) with each
edit below, each a way a file could break a rule unseen.
    check-layers-test.py ROOT"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

Root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
Check = Root / "tests" / "layout" / "check-layers.py"
Sources = (".h", ".cpp", ".c", ".in")

# Each case: what it shows, the files it writes (path: text), and a part of
# the fault the check must print.
Cases = [
    ("a project header in angle brackets still counts for the layers",
     {"host/Bad.cpp": "#include <platform/desktop/Forms.h>\n"}, "host may not use platform/desktop"),
    ("a project header in angle brackets",
     {"host/Bad.cpp": "#include <host/HostProduct.h>\n"}, "included in quotes"),
    *[(f"a {Ending} file is read", {f"host/Bad{Ending}": '#include "platform/desktop/Forms.h"\n'},
       "host may not use platform/desktop")
      for Ending in (".hpp", ".c", ".inl", ".cc", ".cxx", ".hh", ".hxx", ".ipp")],
    ("a folder at the top that the page does not name",
     {"tools/Tool.cpp": "#include <string>\n"}, "tools/: a folder that docs/architecture.md does not name"),
    ("a source file in no layer", {"tools/Tool.cpp": "#include <string>\n"}, "in no layer"),
    ("a service the page does not name",
     {"platform/clock/Clock.cpp": "#include <string>\n"}, "in no layer"),
    ("a Windows header that no list names",
     {"ui/Bad.cpp": "#include <shlobj.h>\n"}, "<shlobj.h> is Windows"),
    ("windows.h outside its fence", {"host/win32/Bad.cpp": "#include <windows.h>\n"},
     "<windows.h> is Windows"),
    ("a POSIX header in a file for both platforms", {"ui/Bad.cpp": "#include <unistd.h>\n"},
     "<unistd.h> is POSIX and Linux"),
    ("Qt outside the Qt backend", {"host/Bad.cpp": "#include <QWidget>\n"}, "<QWidget> is Qt"),
    ("Qt in the desktop's shared part", {"platform/desktop/Bad.cpp": "#include <QtCore/QString>\n"},
     "is Qt"),
    ("GoogleTest outside the tests", {"host/Bad.cpp": "#include <gtest/gtest.h>\n"},
     "is GoogleTest"),
    ("yaml-cpp outside the launchers", {"host/Bad.cpp": "#include <yaml-cpp/yaml.h>\n"},
     "is yaml-cpp"),
    ("a service's own header from another layer",
     {"ui/Bad.cpp": '#include "host/HostGateSystem.h"\n'}, "is host's own"),
    ("a service's own header from its interface",
     {"platform/profile/Bad.h": '#include "platform/profile/IniWriteError.h"\n'},
     "is platform/profile's own"),
    ("a Linux own header named by the page's table",
     {"platform/profile/linux/Bad.h": '#include "platform/profile/linux/ReplaceSteps.h"\n'},
     "is platform/profile's own"),
    ("a file for both platforms that includes a Linux backend's header",
     {"platform/profile/Bad.cpp": '#include "platform/profile/linux/ProfileText.h"\n'},
     "is Linux's alone"),
    ("a file for both platforms that includes a Windows backend's header",
     {"host/Bad.cpp": '#include "platform/system/win32/SystemError.h"\n'}, "is Windows's alone"),
    ("a Linux file that includes a Windows header",
     {"host/linux/Bad.cpp": '#include "platform/system/win32/SystemError.h"\n'},
     "is Windows's, this file Linux's"),
    ("a Windows file that includes the Qt backend",
     {"platform/desktop/win32/Bad.cpp": '#include "platform/desktop/qt/Faces.h"\n'},
     "is Linux's, this file Windows's"),
    ("a platform test outside a dispatch header",
     {"ui/Bad.cpp": "#ifdef _WIN32\n#endif\n"}, "tests the platform"),
    ("a platform test in a Linux file", {"host/linux/Bad.cpp": "#if defined(__linux__)\n#endif\n"},
     "tests the platform"),
    ("a desktop backend's header outside the desktop",
     {"ui/linux/Bad.cpp": '#include "platform/desktop/qt/Faces.h"\n'}, "is included only from"),
    ("the platform's text rules outside the platform",
     {"host/Bad.cpp": '#include "platform/text/TextRules.h"\n'}, "is included only from"),
    ("the controls reaching the forms",
     {"platform/desktop/Controls.inl": '#include "platform/desktop/TopLevel.h"\n',
      "platform/desktop/TopLevel.h": '#pragma once\n#include "platform/desktop/Forms.h"\n'},
     "never reaches platform/desktop/Forms.h"),
    ("the forms reaching the standard dialogs",
     {"platform/desktop/qt/Forms.hpp": '#include "platform/desktop/Dialogs.h"\n'},
     "never reaches platform/desktop/Dialogs.h"),
    ("a header not written from the root", {"host/Bad.cpp": '#include "HostProduct.h"\n'},
     "is not written from the project's root"),
    ("a header that is not there", {"host/Bad.cpp": '#include "host/Missing.h"\n'},
     "does not exist"),
    ("a use of one layer by another that the drawing lacks",
     {"ui/Bad.cpp": '#include "platform/system/SysUtils.h"\n'},
     "the drawing lacks the arrow ui --> platform/system"),
]

# Edits of the page: what each shows, the text replaced, its replacement,
# and a part of what the check must say.
PageCases = [
    ("an arrow drawn that no include makes", "    text --> system\n",
     "    text --> system\n    system --> text\n", "the drawing's arrow platform/system --> platform/text"),
    ("a use the drawing lacks", "    app --> wine\n", "", "the drawing lacks the arrow app --> platform/wine"),
    ("a rule the page's table does not name", "| `apart` |", "| `together` |", "the table of rules"),
]


def Tree(Folder):
    """A copy of the project's sources and its architecture page in Folder."""
    Listed = subprocess.run(["git", "-C", str(Root), "ls-files"], capture_output=True, text=True)
    Names = Listed.stdout.splitlines() if Listed.returncode == 0 else [
        Path.relative_to(Root).as_posix() for Path in Root.rglob("*")
        if Path.is_file() and not Path.relative_to(Root).parts[0].startswith((".", "build"))]
    for Name in Names:
        if Name.endswith(Sources) or Name == "docs/architecture.md":
            Target = Folder / Name
            Target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(Root / Name, Target)


def Run(Folder):
    return subprocess.run([sys.executable, str(Check), str(Folder)], capture_output=True, text=True)


Failures = []
Real = Run(Root)
if Real.returncode != 0:
    Failures.append(f"the project's tree fails:\n{Real.stdout}{Real.stderr}")
with tempfile.TemporaryDirectory() as Temporary:
    Base = pathlib.Path(Temporary) / "base"
    Tree(Base)
    Copy = Run(Base)
    if Copy.returncode != 0:
        Failures.append(f"the copy of the tree fails:\n{Copy.stdout}{Copy.stderr}")
    # Each case edits the copy and puts it back as it was.
    for What, Files, Fault in Cases:
        Before = {Name: (Base / Name).read_bytes() for Name in Files if (Base / Name).exists()}
        for Name, Content in Files.items():
            (Base / Name).parent.mkdir(parents=True, exist_ok=True)
            (Base / Name).write_text(Content, encoding="utf-8")
        Result = Run(Base)
        if Result.returncode == 0 or Fault not in Result.stdout + Result.stderr:
            Failures.append(f"{What}: wanted a fault with {Fault!r}, got:\n{Result.stdout}{Result.stderr}")
        for Name in Files:
            if Name in Before:
                (Base / Name).write_bytes(Before[Name])
            else:
                (Base / Name).unlink()
                Folder = (Base / Name).parent
                while Folder != Base and not any(Folder.iterdir()):
                    Folder.rmdir()
                    Folder = Folder.parent
    Page = Base / "docs" / "architecture.md"
    Text = Page.read_text(encoding="utf-8")
    for What, Old, New, Fault in PageCases:
        if Old not in Text:
            Failures.append(f"{What}: the page has no {Old!r} to change")
            continue
        Page.write_text(Text.replace(Old, New, 1), encoding="utf-8")
        Result = Run(Base)
        if Result.returncode == 0 or Fault not in Result.stdout + Result.stderr:
            Failures.append(f"{What}: wanted {Fault!r}, got:\n{Result.stdout}{Result.stderr}")
    Page.write_text(Text, encoding="utf-8")

for Failure in Failures:
    print(Failure)
Total = len(Cases) + len(PageCases) + 2
print(f"{Total - len(Failures)} passed, {len(Failures)} failed")
sys.exit(1 if Failures else 0)
