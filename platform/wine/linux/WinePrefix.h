// Where the Wine prefix is, and how a Windows path names a file in it.
#pragma once

#include "platform/system/SysUtils.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

// The home folder as Wine takes it: $HOME, or the password database's entry
// for the user when HOME is unset.
std::string HomeFolder();

// One sentence naming a HOME that is not an absolute path; empty when HOME is
// unset or absolute. Nothing under such a home is looked at.
std::string RelativeHomeError();

// Wine's ownership rule: a prefix folder belongs to the user who runs in it.
// Raised before anything in a prefix of another user is read; the message is
// one sentence naming the prefix, its owner and how to run as that user.
class EPrefixNotOwned : public Exception {
public:
    EPrefixNotOwned(std::string AMessage, std::string APath)
        : Exception(std::move(AMessage)), Path(std::move(APath)) {}
    std::string GetClassName() const override { return "EPrefixNotOwned"; }
    // The prefix's folder, as it was named.
    const std::string& GetPath() const { return Path; }

private:
    std::string Path;
};

// The owner of the folder Path names (links followed): the user's name, or
// the number when the password database has no name for it.
struct TPrefixOwner {
    uid_t Id = 0;
    std::string Name;
};
// Nothing when Path cannot be looked at (absent included).
std::optional<TPrefixOwner> PrefixOwner(const std::string& Path);

// True when the effective user owns the folder Path names, or there is none
// to look at (what is then not there is not read either).
bool PrefixOwnedByUser(const std::string& Path);

// The sentence of EPrefixNotOwned for Path and its Owner.
std::string NotOwnedMessage(const std::string& Path, const TPrefixOwner& Owner);

// Raises EPrefixNotOwned unless PrefixOwnedByUser(Path).
void CheckPrefixOwner(const std::string& Path);

// Path less the slashes it ends with, "/" staying "/": the same folder as
// Wine names it.
std::string WithoutTrailingSlashes(std::string Path);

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
// Start-up sets it once, after choosing. Raises EPrefixNotOwned, and keeps the
// prefix that was set, when the effective user does not own Path.
void SetWinePrefixPath(const std::string& Path);

// The prefix set by SetWinePrefixPath, otherwise PrefixFromEnvironment().Path
// (UTF-8). Empty when the environment's value is refused: callers check
// PrefixFromEnvironment first.
std::string WinePrefixPath();

// The file-system path (UTF-8) for an ANSI Windows path.
// - "X:\..." resolves through $WINEPREFIX/dosdevices/x: (a link such as
//   c: -> ../drive_c); "." and ".." are taken lexically and never climb above
//   the drive's root.
// - A path without a drive letter that starts with a separator is a path of
//   this machine; a relative path names nothing (never the current folder).
// - "\\?\X:\..." and "\\.\X:\..." are the same as "X:\...", except that
//   climbing above the drive's root names nothing.
// - '\' and '/' both separate; repeated separators count as one.
// - A name loses the dots that end it, and the last name its ending spaces
//   too; a name of two or more dots alone climbs like "..".
// - Each component is the exact name when it exists, otherwise the first
//   entry (in byte order) whose name matches without regard to case, otherwise
//   the name as given.
// Returns nothing for a path that cannot name a file here (UNC, relative,
// empty).
std::optional<std::string> ResolveWindowsPath(std::string_view AnsiPath);
