#!/usr/bin/env python3
"""Fails unless a Windows program is what the build promises: a console
program for the given machine, that loads at any address and runs no data
(ASLR, DEP), needs no DLL but the system's own, and carries the version
resource (file and product version VERSION, numbers and strings), an icon,
and a manifest for its own processor that asks for the execution level
LEVEL and names Windows 7 to 11.
With "window", a GUI program instead, whose manifest asks for the common
controls of version 6 and declares it DPI-aware.
   check-metadata.py PROGRAM.exe VERSION LEVEL [window]"""
import struct
import sys

Program, Version, Level = sys.argv[1], sys.argv[2], sys.argv[3]
Window = sys.argv[4:] == ["window"]
Data = open(Program, "rb").read()
Faults = []

Pe = struct.unpack_from("<I", Data, 0x3C)[0]
if Data[Pe:Pe + 4] != b"PE\0\0":
    sys.exit(f"{Program}: not a PE image")
Machine, Sections = struct.unpack_from("<HH", Data, Pe + 4)
OptionalSize = struct.unpack_from("<H", Data, Pe + 20)[0]
Optional = Pe + 24
Magic = struct.unpack_from("<H", Data, Optional)[0]
Wide = Magic == 0x20B
if (Machine, Magic) not in ((0x14C, 0x10B), (0x8664, 0x20B)):
    Faults.append(f"machine {Machine:#x} with optional header {Magic:#x}")
Subsystem, Characteristics = struct.unpack_from("<HH", Data, Optional + 68)
Wanted, Kind = (2, "GUI") if Window else (3, "console")
if Subsystem != Wanted:
    Faults.append(f"subsystem {Subsystem}, not the {Kind}'s ({Wanted})")
for Flag, Name in ((0x40, "DYNAMIC_BASE"), (0x100, "NX_COMPAT")):
    if not Characteristics & Flag:
        Faults.append(f"no {Name}")

# The sections, to find the import table by its address.
Table = Optional + OptionalSize
Ranges = []
for I in range(Sections):
    _, VirtualSize, Address, RawSize, RawOffset = struct.unpack_from(
        "<8sIIII", Data, Table + 40 * I)
    Ranges.append((Address, max(VirtualSize, RawSize), RawOffset))


def Offset(Rva):
    for Address, Size, Raw in Ranges:
        if Address <= Rva < Address + Size:
            return Raw + Rva - Address
    raise ValueError(f"address {Rva:#x} in no section")


Directories = Optional + (112 if Wide else 96)
ImportRva = struct.unpack_from("<I", Data, Directories + 8)[0]
Dlls = []
At = Offset(ImportRva)
while True:
    Entry = struct.unpack_from("<5I", Data, At)
    if not any(Entry):
        break
    Name = Data[Offset(Entry[3]):].split(b"\0", 1)[0].decode().lower()
    Dlls.append(Name)
    At += 20
System = {"kernel32.dll", "advapi32.dll", "msvcrt.dll", "user32.dll", "gdi32.dll"}
for Dll in Dlls:
    if Dll not in System:
        Faults.append(f"needs {Dll}, which is not the system's")

# The version resource: VS_FIXEDFILEINFO and the string table.
Fixed = Data.find(struct.pack("<I", 0xFEEF04BD))
Numbers = [int(N) for N in Version.split(".")]
if Fixed < 0:
    Faults.append("no version resource")
else:
    Ms, Ls, ProductMs, ProductLs = struct.unpack_from("<4I", Data, Fixed + 8)
    for What, High, Low in (("file", Ms, Ls), ("product", ProductMs, ProductLs)):
        Got = [High >> 16, High & 0xFFFF, Low >> 16, Low & 0xFFFF]
        if Got != Numbers:
            Faults.append(f"{What} version {Got}")
for Key in ("FileVersion", "ProductVersion"):
    if (Key + "\0").encode("utf-16-le") not in Data or \
            (Version + "\0").encode("utf-16-le") not in Data:
        Faults.append(f"no {Key} string {Version}")

# The icon: an icon group (RT_GROUP_ICON, 14) and its images (RT_ICON, 3)
# among the resource directory's types.
ResourceRva = struct.unpack_from("<I", Data, Directories + 16)[0]
Types = set()
if ResourceRva:
    Root = Offset(ResourceRva)
    Named, Numbered = struct.unpack_from("<HH", Data, Root + 12)
    for I in range(Named + Numbered):
        Id = struct.unpack_from("<I", Data, Root + 16 + 8 * I)[0]
        Types.add(Id)
for Type, What in ((14, "icon group"), (3, "icon")):
    if Type not in Types:
        Faults.append(f"no {What} resource")

# The manifest, for this program's processor.
Processor = "amd64" if Wide else "x86"
if f'processorArchitecture="{Processor}"'.encode() not in Data:
    Faults.append(f"the manifest does not name the processor {Processor}")
if f'level="{Level}"'.encode() not in Data:
    Faults.append(f"no manifest asking for {Level}")
for Os, Id in (("7", "35138b9a-5d96-4fbd-8e2d-a2440225f93a"),
               ("8", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38"),
               ("8.1", "1f676c76-80e1-4239-95bb-83d0f6d0da78"),
               ("10 and 11", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a")):
    if Id.encode() not in Data:
        Faults.append(f"the manifest does not name Windows {Os}")

if Window:
    for Part, What in ((b'name="Microsoft.Windows.Common-Controls"', "common controls"),
                       (b'version="6.0.0.0"', "common controls of version 6"),
                       (b">true</dpiAware>", "DPI awareness")):
        if Part not in Data:
            Faults.append(f"the manifest does not ask for the {What}")

for Fault in Faults:
    print(f"{Program}: {Fault}")
print(f"{Program}: {len(Data)} bytes, needs {', '.join(Dlls)}")
sys.exit(1 if Faults else 0)
