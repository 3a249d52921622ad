// The rules of a Windows path as a string, the same on every platform: the
// bytes that separate names, the device prefixes, and which paths are
// absolute. Nothing is looked up.
#pragma once

#include <cstddef>
#include <string_view>

// '\\' or '/', which both separate names.
bool IsWindowsSeparator(char C);

// The length of a "\\?\" or "\\.\" prefix (either separator) before a drive
// letter; 0 when there is none.
size_t DevicePrefixLength(std::string_view Path);

// True for "X:\...", "\\?\X:\...", "\\.\X:\..." (either separator) and a
// UNC path "\\server\share...": a path that names the same file from any
// current folder and drive.
bool IsAbsoluteWindowsPath(std::string_view AnsiPath);
