// Where the Wine prefix is, and how a Windows path names a file in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// $WINEPREFIX when it is an absolute path, otherwise $HOME/.wine (UTF-8).
std::string WinePrefixPath();

// The file-system path (UTF-8) for an ANSI Windows path.
// - "X:\..." resolves through $WINEPREFIX/dosdevices/x: (a link such as
//   c: -> ../drive_c); "." and ".." are taken lexically and never climb above
//   the drive's root.
// - A path without a drive letter is a path of this machine.
// - "\\?\X:\..." and "\\.\X:\..." are the same as "X:\...", except that
//   climbing above the drive's root names nothing.
// - '\' and '/' both separate; repeated separators count as one.
// - A name loses the dots that end it, and the last name its ending spaces
//   too; a name of two or more dots alone climbs like "..".
// - Each component is the exact name when it exists, otherwise the first
//   entry (in byte order) whose name matches without regard to case, otherwise
//   the name as given.
// Returns nothing for a path that cannot name a file here (UNC, empty).
std::optional<std::string> ResolveWindowsPath(std::string_view AnsiPath);
