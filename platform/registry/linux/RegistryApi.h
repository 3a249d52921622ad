// The Windows registry functions over the Wine prefix's registry file
// ($WINEPREFIX/system.reg for HKEY_LOCAL_MACHINE), which is only ever read.
// Text is ANSI. A 32-bit program's view applies: on a win64 prefix
// HKEY_LOCAL_MACHINE\Software\... is Software\Wow6432Node\....
#pragma once

#include "platform/system/WinTypes.h"

#include <cstdint>
#include <string>

struct TRegKey;
using HKEY = TRegKey*;
using PHKEY = HKEY*;

inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// The rights to change a key, which a read-only registry file refuses.
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
// Reading the key: querying values, enumerating subkeys, notification.
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// The view of the registry that every key is opened in: the file has one
// view, a 32-bit program's, which RegOpenKeyExA applies itself.
constexpr REGSAM RegistryView = 0;

// Opens SubKey (a path of '\'-separated names) under HKEY_LOCAL_MACHINE or an
// open key. ERROR_FILE_NOT_FOUND when the key is absent or the registry file
// is missing or not a Wine registry; ERROR_ACCESS_DENIED when Desired asks for
// a right to change the key and the registry file cannot be written (it has no
// write permission bit at all, or the process may not write it). Raises
// EInOutError, naming the file and the system's reason, when the registry file
// is there but cannot be read to its end: such a file is never taken for one
// without the key.
LONG RegOpenKeyExA(HKEY Key, LPCSTR SubKey, DWORD Options, REGSAM Desired, PHKEY Result);

// Reads a value: its type into *Type, its data into Data (ANSI text with its
// NULs for the string types) when Data is given, and the data's size into
// *DataSize. ERROR_FILE_NOT_FOUND for a missing value, ERROR_MORE_DATA when
// *DataSize is too small, ERROR_INVALID_DATA when the data cannot be read (the
// type is still reported).
LONG RegQueryValueExA(HKEY Key, LPCSTR ValueName, LPDWORD Reserved, LPDWORD Type, LPBYTE Data,
                      LPDWORD DataSize);
// The same with the value's name, and the text of the string types, in
// UTF-16 as the registry holds them, before any ANSI conversion.
LONG RegQueryValueExW(HKEY Key, LPCWSTR ValueName, LPDWORD Reserved, LPDWORD Type, LPBYTE Data,
                      LPDWORD DataSize);

// Releases a key that RegOpenKeyExA opened.
LONG RegCloseKey(HKEY Key);
