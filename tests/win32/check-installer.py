#!/usr/bin/env python3
"""Fails unless the Windows packages hold what the build promises, read with
msitools, no Wine needed: the installer a per-machine product named TITLE,
version VERSION, for ARCH (x86 or x64), its two programs in "TITLE" under
the platform's Program Files, a Start-menu shortcut TITLE to the window
program, the licence beside them, the programs' file versions, the icon of
Programs and Features, the install folder on the machine's PATH (removed
with the product), and a major upgrade that replaces an installed build of
the same version too and is made by LATER.msi (the same package as a later
version: the same upgrade code, another product code); the zip the same two
programs and licence, byte for byte, for the same machine.
   check-installer.py INSTALLER.msi LATER.msi PROGRAMS.zip TITLE VERSION ARCH
Exits 77 (skipped) without msitools, unless CI is set."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

Msi, Later, Zip = (os.path.abspath(Path) for Path in sys.argv[1:4])
Title, Version, Arch = sys.argv[4:7]
# msiinfo writes a table's binary streams (the icon's) into a folder of the
# folder it runs in: it runs in one of its own.
Exports = tempfile.TemporaryDirectory()
Programs = {"flprotocol.exe", "flprotocol-cli.exe"}
Licence = "LICENSE.txt"
Shipped = Programs | {Licence}
# The installer's platform: its summary's template, the Program Files folder,
# the components' 64-bit bit (msidbComponentAttributes64bit) and the
# programs' machine.
Platforms = {
    "x86": ("Intel;1033", "ProgramFilesFolder", 0, 0x14C),
    "x64": ("x64;1033", "ProgramFiles64Folder", 256, 0x8664),
}
Template, ProgramFiles, Bits, Machine = Platforms[Arch]

for Tool in ("msiinfo", "msiextract"):
    if not shutil.which(Tool):
        print(f"installer check: {Tool} is not installed (package msitools)")
        sys.exit(1 if os.environ.get("CI") else 77)

Faults = []


def Table(Package, Name):
    """The rows of one table, each a dict of its columns; none where the
    package has no such table."""
    if Name not in subprocess.run(["msiinfo", "tables", Package], check=True,
                                  capture_output=True, text=True).stdout.split():
        return []
    Text = subprocess.run(["msiinfo", "export", Package, Name], check=True,
                          capture_output=True, text=True, cwd=Exports.name).stdout
    Lines = Text.replace("\r\n", "\n").rstrip("\n").split("\n")
    Columns = Lines[0].split("\t")
    # Then the columns' types and the table's name and keys.
    return [dict(zip(Columns, Line.split("\t"))) for Line in Lines[3:]]


def Properties(Package):
    return {Row["Property"]: Row["Value"] for Row in Table(Package, "Property")}


def Want(What, Got, Wanted):
    if Got != Wanted:
        Faults.append(f"{What}: {Got!r}, wanted {Wanted!r}")


Summary = subprocess.run(["msiinfo", "suminfo", Msi], check=True, capture_output=True,
                         text=True).stdout
Want("the summary's template", next((L.split(": ", 1)[1] for L in Summary.splitlines()
                                     if L.startswith("Template: ")), None), Template)

Own = Properties(Msi)
Want("ProductName", Own.get("ProductName"), Title)
Want("ProductVersion", Own.get("ProductVersion"), Version)
Want("ALLUSERS (a per-machine install)", Own.get("ALLUSERS"), "1")

Folders = {Row["Directory"]: Row for Row in Table(Msi, "Directory")}
Files = {Row["FileName"]: Row for Row in Table(Msi, "File")}
Components = {Row["Component"]: Row for Row in Table(Msi, "Component")}
Want("the files", set(Files), Shipped)
for Name in Programs & set(Files):
    # Windows Installer replaces a versioned file by its version.
    Want(f"{Name}'s file version", Files[Name]["Version"], Version)
Want("ARPPRODUCTICON", Own.get("ARPPRODUCTICON") in {Row["Name"] for Row in Table(Msi, "Icon")},
     True)
# The install folder at the end of the machine's PATH, with the command line,
# and out of it again on removal.
Environment = [(Row["Name"], Row["Value"], Row["Component_"]) for Row in Table(Msi, "Environment")]
if "flprotocol-cli.exe" in Files:
    Want("the PATH entry", Environment,
         [("=-*PATH", "[~];[INSTALLFOLDER]", Files["flprotocol-cli.exe"]["Component_"])])
for Name, File in Files.items():
    Component = Components.get(File["Component_"], {})
    Folder = Folders.get(Component.get("Directory_"), {})
    Want(f"{Name}'s folder", Folder.get("DefaultDir"), Title)
    Want(f"{Name}'s folder's parent", Folder.get("Directory_Parent"), ProgramFiles)
    Want(f"{Name}'s component's attributes", Component.get("Attributes"), str(Bits))
    Want(f"{Name}'s component's key", Component.get("KeyPath"), File["File"])
Want("Program Files' parent", Folders.get(ProgramFiles, {}).get("Directory_Parent"), "TARGETDIR")

Shortcuts = Table(Msi, "Shortcut")
Want("the shortcuts", [(S["Directory_"], S["Name"]) for S in Shortcuts],
     [("ProgramMenuFolder", Title)])
if Shortcuts and "flprotocol.exe" in Files:
    Want("the shortcut's target", Shortcuts[0]["Target"], f"[#{Files['flprotocol.exe']['File']}]")
Want("the Start menu's parent", Folders.get("ProgramMenuFolder", {}).get("Directory_Parent"),
     "TARGETDIR")

# The major upgrade: an earlier version of the same upgrade code is found
# and removed (the row without msidbUpgradeAttributesOnlyDetect, 2), and the
# later package carries the same upgrade code as another product.
Upgrades = [Row for Row in Table(Msi, "Upgrade")
            if Row["UpgradeCode"] == Own.get("UpgradeCode") and not int(Row["Attributes"]) & 2]
Want("the versions that an install removes", [Row["VersionMax"] for Row in Upgrades], [Version])
# msidbUpgradeAttributesVersionMaxInclusive: another build of this version
# is removed too.
Want("the upgrade's bound includes this version",
     [bool(int(Row["Attributes"]) & 512) for Row in Upgrades], [True])
Actions = {Row["Action"] for Row in Table(Msi, "InstallExecuteSequence")}
for Action in ("RemoveExistingProducts", "WriteEnvironmentStrings", "RemoveEnvironmentStrings"):
    if Action not in Actions:
        Faults.append(f"no {Action} in the install's sequence")
Next = Properties(Later)
Want("the later package's upgrade code", Next.get("UpgradeCode"), Own.get("UpgradeCode"))
if Next.get("ProductCode") == Own.get("ProductCode"):
    Faults.append("the later package has the same product code")
if [int(P) for P in Next.get("ProductVersion", "0").split(".")[:3]] <= \
        [int(P) for P in Version.split(".")[:3]]:
    Faults.append(f"the later package's version {Next.get('ProductVersion')} is not later")

# The zip: the same programs, for the same machine.
with tempfile.TemporaryDirectory() as Scratch:
    subprocess.run(["msiextract", "-C", Scratch, Msi], check=True, capture_output=True)
    # msiextract writes each file under its folder's path, which it names by
    # platform ("Program Files" or none).
    Extracted = {Name: os.path.join(Folder, Name)
                 for Folder, _, Names in os.walk(Scratch) for Name in Names}
    with zipfile.ZipFile(Zip) as Archive:
        Want("the zip's files", set(Archive.namelist()), Shipped)
        for Name in Shipped & set(Archive.namelist()):
            Data = Archive.read(Name)
            if Name in Programs:
                Pe = struct.unpack_from("<I", Data, 0x3C)[0]
                Want(f"{Name}'s machine", struct.unpack_from("<H", Data, Pe + 4)[0], Machine)
            else:
                Source = os.path.join(os.path.dirname(__file__), "..", "..", "LICENSE")
                Want("the licence", Data, open(Source, "rb").read())
            Installed = Extracted.get(Name)
            if not Installed or open(Installed, "rb").read() != Data:
                Faults.append(f"the zip's {Name} is not the installer's")

for Fault in Faults:
    print(f"{Msi}: {Fault}")
if not Faults:
    print(f"ok: {os.path.basename(Msi)} and {os.path.basename(Zip)}")
sys.exit(1 if Faults else 0)
