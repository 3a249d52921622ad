#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk, the Shell Link binary format) starts:
its target's path on the first line, its working folder on the second.
   shortcut-target.py FILE.lnk"""
import struct
import sys

Data = open(sys.argv[1], "rb").read()
if len(Data) < 0x4C or struct.unpack_from("<I", Data, 0)[0] != 0x4C:
    sys.exit(f"{sys.argv[1]}: not a shortcut")
Flags = struct.unpack_from("<I", Data, 0x14)[0]
HasTargetList, HasLinkInfo, IsUnicode = Flags & 0x1, Flags & 0x2, Flags & 0x80
At = 0x4C
if HasTargetList:
    At += 2 + struct.unpack_from("<H", Data, At)[0]


def Ansi(Offset):
    return Data[Offset:Data.index(b"\0", Offset)].decode("cp1252")


Target = ""
if HasLinkInfo:
    Size, _, InfoFlags, _, BaseOffset, _, SuffixOffset = struct.unpack_from("<7I", Data, At)
    if InfoFlags & 0x1:
        Target = Ansi(At + BaseOffset) + Ansi(At + SuffixOffset)
    At += Size
# The strings that follow, in this order, each where its flag is set: the
# description, the relative path, the working folder, the arguments, the
# icon's place.
Strings = {}
for Flag, Name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"),
                   (0x40, "icon")):
    if Flags & Flag:
        Count = struct.unpack_from("<H", Data, At)[0]
        Width = 2 if IsUnicode else 1
        Raw = Data[At + 2:At + 2 + Count * Width]
        # Some writers count a final NUL.
        Strings[Name] = Raw.decode("utf-16-le" if IsUnicode else "cp1252").rstrip("\0")
        At += 2 + Count * Width
print(Target)
print(Strings.get("folder", ""))
