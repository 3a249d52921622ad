#!/usr/bin/env python3
"""Prints what the X server shows as the pointer's cursor now: its name where
it has one, and a digest of its image, so that two cursors can be told apart."""
import ctypes
import hashlib
import sys


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong),
                ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def main():
    xlib = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        print("no display")
        return 1
    image = xfixes.XFixesGetCursorImage(display).contents
    pixels = b"".join(image.pixels[i].to_bytes(8, "little")
                      for i in range(image.width * image.height))
    name = image.name.decode() if image.name else "-"
    print(name, image.width, image.height, hashlib.sha1(pixels).hexdigest()[:12])
    return 0


sys.exit(main())
