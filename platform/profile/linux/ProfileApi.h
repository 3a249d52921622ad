// The Windows profile functions for initialization files, over the Wine
// prefix's file system. FileName is a Windows path, resolved as
// ResolveWindowsPath says; all text is ANSI. Nothing is cached: every call
// reads the file afresh, only as far as it needs, through a small buffer, and
// every change is on disk when the call returns. A line to be held whole that
// is longer than HeldLineBytes makes the call raise EInOutError.
#pragma once

#include "platform/system/WinTypes.h"

#include <string>

// Copies the value of [AppName] KeyName into ReturnedString, or Default
// (trailing spaces dropped, but never its first character; "" when null) when
// the file, its folder, the section or the key is absent, or when a name takes
// 32767 UTF-16 units or more, as Wine has it. A matching pair of quotes around
// the value or the default is dropped (a default keeps them where the file's
// folder does not exist, as Wine has it). At most Size-1 characters, then a NUL
// (a quoted text one character less when just one byte is missing); the result
// is the count copied, without the NUL. A null AppName lists the section names,
// a null KeyName the key names of the section named exactly AppName, blanks and
// all (Default, with its blanks, when it has none or its first has no name),
// each ended by a NUL and the list by another; a list is whole only with a byte
// to spare, otherwise it is cut short, ends in two NULs and the result is
// Size-2. An empty AppName names the lines before the first section. Raises
// EInOutError, naming the file and the system's reason, when the file is there
// but the system fails to open or read it (an I/O error, or fewer bytes than
// its size): such a file is never taken for an empty one.
DWORD GetPrivateProfileStringA(LPCSTR AppName, LPCSTR KeyName, LPCSTR Default, LPSTR ReturnedString,
                               DWORD Size, LPCSTR FileName);

// Sets [AppName] KeyName to String, changing only the bytes of the old value,
// or adding the key after the section's last key line, or the section at the
// end of the file (a missing file is created); the value loses the blanks
// around it and a new name only its leading blanks, as Wine writes them. A null
// String deletes the first matching key's line; a null KeyName deletes the
// whole section; a delete takes the names as given, blanks and all. All three
// null would flush, but nothing is cached: FALSE, as Wine answers. An edit that
// leaves the file as it is writes nothing. The file's encoding and line endings
// stay. The file is replaced all or nothing, and only while it is still the
// version the edit was made on: when another program changed it meanwhile, the
// edit is made again on the new content, up to EditAttempts times. Returns
// FALSE when the file could not be written (read-only, unreadable, folder
// missing, access refused, disk full, changed by another program at every
// attempt), for a delete in a folder that does not exist, when FileName cannot
// be resolved, when a name or the value holds a line break, which would change
// other keys, or when a key written first in an ANSI file would make it start
// with a byte-order mark; the file is then as it was, unless ProfileWriteReport
// says otherwise. Raises EInOutError, as GetPrivateProfileStringA does, when
// the file cannot be read.
BOOL WritePrivateProfileStringA(LPCSTR AppName, LPCSTR KeyName, LPCSTR String, LPCSTR FileName);
