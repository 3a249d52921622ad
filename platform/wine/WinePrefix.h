// Where the Wine prefix is, and how a Windows path names a file in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The home folder as Wine takes it: $HOME, or the password database's entry
// for the user when HOME is unset.
std::string HomeFolder();

// The prefix the environment names, as Wine reads it. With WINEPREFIX set,
// Path is its value with trailing slashes dropped, and Error is one sentence
// naming the value when it is not an absolute path (empty and "~/..."
// included); Path is then empty. Without WINEPREFIX, Path is ~/.wine.
struct TPrefixSetting {
    std::string Path;
    std::string Error;
    bool FromVariable = false;
};
TPrefixSetting PrefixFromEnvironment();

// The sentence that refuses Value, given through Source ("WINEPREFIX", "--prefix").
std::string NotAbsolutePrefixMessage(const std::string& Source, const std::string& Value);

// Makes Path the prefix of every later registry and file access, in place of
// the one the environment names; an empty Path goes back to the environment's.
// Start-up sets it once, after choosing.
void SetWinePrefixPath(const std::string& Path);

// The prefix set by SetWinePrefixPath, otherwise PrefixFromEnvironment().Path
// (UTF-8). Empty when the environment's value is refused: callers check
// PrefixFromEnvironment first.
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
