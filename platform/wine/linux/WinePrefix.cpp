/*
 * Locates the Wine prefix on Linux and maps Windows paths onto the file system. ChosenPrefix, set
 * only through SetWinePrefixPath after an ownership check, takes precedence over
 * PrefixFromEnvironment, which reads WINEPREFIX or falls back to HOME/.wine; WinePrefixPath
 * returns whichever applies. ResolveWindowsPath converts ANSI to UTF-8, strips a device prefix,
 * splits and folds components lexically, then matches each component against the disk, starting
 * from the prefix's dosdevices entry for a drive letter. The prefix must be set before paths are
 * resolved, since resolution reads it each time.
 */
#include "platform/wine/linux/WinePrefix.h"

#include "platform/text/CodePage.h"
#include "platform/text/Quoting.h"
#include "platform/text/TextRules.h"
#include "platform/text/WindowsPath.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs of separators are skipped, so "\a//b\" gives a and b with no empty parts; whether the path
// began with a separator is lost, so callers check that first.
std::vector<std::string> SplitComponents(std::string_view Path) {
    std::vector<std::string> Parts;
    size_t I = 0;
    while (I < Path.size()) {
        while (I < Path.size() && IsWindowsSeparator(Path[I]))
            ++I;
        size_t J = I;
        while (J < Path.size() && !IsWindowsSeparator(Path[J]))
            ++J;
        if (J > I)
            Parts.emplace_back(Path.substr(I, J - I));
        I = J;
    }
    return Parts;
}

// Windows drops the dots that end a name, and the spaces too when the name is
// the path's last.
std::string WithoutTrailingDots(std::string Part, bool Last) {
    // Trace: as the last part, "file. ." becomes "file"; as any other part, "dir. " stays as it is
    // because its ending space stops the loop.
    while (!Part.empty() && (Part.back() == '.' || (Last && Part.back() == ' ')))
        Part.pop_back();
    return Part;
}

bool IsAllDots(std::string_view Part) {
    // "..." is true; the empty string is false.
    return !Part.empty() && Part.find_first_not_of('.') == Part.npos;
}

bool Exists(const std::string& Path) {
    struct stat St;
    // lstat, so a dangling link still counts and its name is kept as given.
    return lstat(Path.c_str(), &St) == 0;
}

// The name to use for Component inside Folder.
std::string MatchComponent(const std::string& Folder, const std::string& Component) {
    // With Folder empty, the probe is "/" + Component, which is a path from the root.
    if (Exists(Folder + "/" + Component))
        return Component;
    DIR* Dir = opendir(Folder.empty() ? "/" : Folder.c_str());
    if (!Dir)
        return Component;
    std::string Best;
    while (dirent* Entry = readdir(Dir)) {
        std::string_view Name = Entry->d_name;
        if (Name == "." || Name == "..")
            continue;
        // Keeps the least matching name in byte order, so the choice does not depend on readdir
        // order: for "foo", "FOO" wins over "Foo".
        if (SameTextUtf8(Name, Component) && (Best.empty() || Name < Best))
            Best = Name;
    }
    closedir(Dir);
    // With no match, the name as given, so a path to a file not yet made still resolves.
    return Best.empty() ? Component : Best;
}

// Unset means the environment's prefix applies.
std::optional<std::string> ChosenPrefix;

std::string OwnerName(uid_t Id) {
    // No entry or an empty name gives the decimal number, e.g. "1001".
    if (const passwd* Entry = getpwuid(Id); Entry && Entry->pw_name && *Entry->pw_name)
        return Entry->pw_name;
    return std::to_string(Id);
}

} // namespace

std::string WithoutTrailingSlashes(std::string Path) {
    // "/a//" becomes "/a", "///" becomes "/", and "" stays "".
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    return Path;
}

std::string HomeFolder() {
    // A set HOME is taken as it is, even when empty.
    if (const char* Home = std::getenv("HOME"))
        return Home;
    if (const passwd* Entry = getpwuid(getuid()); Entry && Entry->pw_dir)
        return Entry->pw_dir;
    return std::string();
}

std::string RelativeHomeError() {
    const char* Home = std::getenv("HOME");
    // An empty HOME is refused, since its first byte is not '/'.
    if (!Home || Home[0] == '/')
        return std::string();
    return "The home folder \"" + std::string(Home) + "\" given in HOME is not an absolute path.";
}

std::optional<TPrefixOwner> PrefixOwner(const std::string& Path) {
    struct stat St;
    // stat follows links, so the owner is the target folder's.
    if (::stat(Path.c_str(), &St) != 0)
        return std::nullopt;
    return TPrefixOwner{St.st_uid, OwnerName(St.st_uid)};
}

bool PrefixOwnedByUser(const std::string& Path) {
    std::optional<TPrefixOwner> Owner = PrefixOwner(Path);
    // No owner to look at counts as owned.
    return !Owner || Owner->Id == ::geteuid();
}

std::string NotOwnedMessage(const std::string& Path, const TPrefixOwner& Owner) {
    return "The Wine prefix " + Path + " belongs to " + Owner.Name + ", not to " +
           OwnerName(::geteuid()) + ", and Wine runs a prefix only as its owner: run as " +
           Owner.Name + " (sudo -u " + Owner.Name +
           " flprotocol ..., or become_user: " + Owner.Name + " in Ansible).";
}

void CheckPrefixOwner(const std::string& Path) {
    std::optional<TPrefixOwner> Owner = PrefixOwner(Path);
    // The message goes out in ANSI, while the exception keeps Path unchanged.
    if (Owner && Owner->Id != ::geteuid())
        throw EPrefixNotOwned(Utf8ToAnsi(NotOwnedMessage(Path, *Owner)), Path);
}

std::string NotAbsolutePrefixMessage(const std::string& Source, const std::string& Value) {
    return "The Wine prefix \"" + ShownName(Value) + "\" given in " + Source +
           " is not an absolute path.";
}

TPrefixSetting PrefixFromEnvironment() {
    TPrefixSetting Setting;
    const char* Prefix = std::getenv("WINEPREFIX");
    if (!Prefix) {
        if (std::string Error = RelativeHomeError(); !Error.empty()) {
            Setting.Error = Error;
            return Setting;
        }
        std::string Home = WithoutTrailingSlashes(HomeFolder());
        // A home of "/" gives "/.wine" rather than "//.wine"; "/home/u/" gives "/home/u/.wine".
        Setting.Path = (Home == "/" ? "" : Home) + "/.wine";
        return Setting;
    }
    Setting.FromVariable = true;
    // An empty WINEPREFIX is refused, because its first byte is '\0'.
    if (Prefix[0] == '/')
        Setting.Path = WithoutTrailingSlashes(Prefix);
    else
        Setting.Error = NotAbsolutePrefixMessage("WINEPREFIX", Prefix);
    return Setting;
}

void SetWinePrefixPath(const std::string& Path) {
    // Checked before anything is assigned, so a throw leaves ChosenPrefix unchanged.
    if (!Path.empty())
        CheckPrefixOwner(Path);
    if (Path.empty())
        ChosenPrefix.reset();
    else
        ChosenPrefix = WithoutTrailingSlashes(Path);
}

std::string WinePrefixPath() {
    if (ChosenPrefix)
        return *ChosenPrefix;
    // Recomputed on every call, so later changes to the environment take effect.
    return PrefixFromEnvironment().Path;
}

std::optional<std::string> ResolveWindowsPath(std::string_view AnsiPath) {
    // Converted before it is split: a double-byte character may end in a byte
    // that looks like '\\', which UTF-8 never does.
    std::string Given = AnsiToUtf8(AnsiPath);
    // "\\?\C:\..." and "\\.\C:\..." name the same file as "C:\...", but
    // may not climb above the drive's root.
    size_t Device = DevicePrefixLength(Given);
    // After a device prefix, a drive letter and colon must follow; "\\?\UNC\..." fails because its
    // second character is not ':'.
    if (Device) {
        std::string_view Rest = std::string_view(Given).substr(Device);
        if (Rest.size() < 2 || Rest[1] != ':')
            return std::nullopt;
        Given = std::string(Rest);
    }
    if (Given.empty())
        return std::nullopt;
    // A UNC path such as "\\server\share" names nothing.
    if (Given.size() >= 2 && IsWindowsSeparator(Given[0]) && IsWindowsSeparator(Given[1]))
        return std::nullopt;
    std::string Root;
    std::string_view Rest = Given;
    // The letter is lowered, so "D:\x" goes through dosdevices/d:; "C:foo" resolves like "C:\foo",
    // because separators after the drive are optional.
    bool Drive = Given.size() >= 2 && Given[1] == ':' && IsAsciiLetter(Given[0]);
    if (Drive) {
        Root = WinePrefixPath() + "/dosdevices/" + LowerAscii(Given[0]) + ":";
        Rest.remove_prefix(2);
    } else if (!IsWindowsSeparator(Given[0])) {
        return std::nullopt;
    }
    std::vector<std::string> Parts;
    std::vector<std::string> Components = SplitComponents(Rest);
    for (size_t I = 0; I < Components.size(); ++I) {
        std::string& Part = Components[I];
        if (Part == ".")
            continue;
        // Two dots or more climb one level, as Wine takes them.
        if (IsAllDots(Part)) {
            // Climbing drops the last kept name. At the root, a plain path stays there, while a
            // device path fails: "C:\a\..\..\b" gives dosdevices/c:/b, but "\\?\C:\a\..\..\b"
            // gives nothing.
            if (!Parts.empty() && Parts.back() != "..")
                Parts.pop_back();
            else if (Device)
                return std::nullopt;
            continue;
        }
        // Runs after the all-dots test, so "a." becomes "a" while "..." climbs; a name that
        // shrinks to empty is dropped.
        Part = WithoutTrailingDots(std::move(Part), I + 1 == Components.size());
        if (!Part.empty())
            Parts.push_back(std::move(Part));
    }
    std::string Path = Root;
    for (const std::string& Part : Parts) {
        // Each match runs against the path built so far, so the on-disk spelling of one component
        // guides the lookup of the next.
        std::string Name = Part == ".." ? Part : MatchComponent(Path, Part);
        Path += "/";
        Path += Name;
    }
    // A lone "\" leaves no parts and an empty Root, giving "/".
    return Path.empty() ? "/" : Path;
}
