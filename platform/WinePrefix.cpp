/*
 * Turns an ANSI Windows path into a UTF-8 path on this machine. The prefix comes from
 * SetWinePrefixPath if it was called, otherwise from WINEPREFIX, otherwise from HOME/.wine.
 * ResolveWindowsPath converts the path, splits it on either separator and folds "." and ".." by
 * text alone. MatchComponent then checks each part against the folder built so far.
 */
#include "WinePrefix.h"

#include "CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsSeparator(char C) {
    return C == '\\' || C == '/';
}

// Runs of separators, and separators at either end, yield no empty parts, so "\\a//b\\" gives
// {"a", "b"}.
std::vector<std::string> SplitComponents(std::string_view Path) {
    std::vector<std::string> Parts;
    size_t I = 0;
    while (I < Path.size()) {
        while (I < Path.size() && IsSeparator(Path[I]))
            ++I;
        size_t J = I;
        while (J < Path.size() && !IsSeparator(Path[J]))
            ++J;
        if (J > I)
            Parts.emplace_back(Path.substr(I, J - I));
        I = J;
    }
    return Parts;
}

// lstat reports a symbolic link itself, so a link whose target is missing still counts as
// existing.
bool Exists(const std::string& Path) {
    struct stat St;
    return lstat(Path.c_str(), &St) == 0;
}

// The name to use for Component inside Folder.
std::string MatchComponent(const std::string& Folder, const std::string& Component) {
    if (Exists(Folder + "/" + Component))
        return Component;
    // An empty Folder stands for the root of an absolute path, which is listed as "/".
    DIR* Dir = opendir(Folder.empty() ? "/" : Folder.c_str());
    if (!Dir)
        return Component;
    std::string Best;
    while (dirent* Entry = readdir(Dir)) {
        std::string_view Name = Entry->d_name;
        if (Name == "." || Name == "..")
            continue;
        // Of several names that match without regard to case, the smallest in byte order wins, so
        // the result does not depend on the order readdir returns entries in.
        if (SameTextUtf8(Name, Component) && (Best.empty() || Name < Best))
            Best = Name;
    }
    closedir(Dir);
    // With no match the name stays as given, so a path to a file not yet made still resolves.
    return Best.empty() ? Component : Best;
}

} // namespace

namespace {

// Set only by SetWinePrefixPath; while it holds a value, WinePrefixPath ignores the environment.
std::optional<std::string> ChosenPrefix;

std::string WithoutTrailingSlashes(std::string Path) {
    // A lone "/" is kept: "/home/u//" becomes "/home/u" and "/" stays "/".
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    return Path;
}

} // namespace

std::string HomeFolder() {
    if (const char* Home = std::getenv("HOME"))
        return Home;
    if (const passwd* Entry = getpwuid(getuid()); Entry && Entry->pw_dir)
        return Entry->pw_dir;
    return std::string();
}

std::string NotAbsolutePrefixMessage(const std::string& Source, const std::string& Value) {
    return "The Wine prefix \"" + Value + "\" given in " + Source + " is not an absolute path.";
}

TPrefixSetting PrefixFromEnvironment() {
    TPrefixSetting Setting;
    const char* Prefix = std::getenv("WINEPREFIX");
    if (!Prefix) {
        std::string Home = WithoutTrailingSlashes(HomeFolder());
        // A home of "/" or an empty one gives "/.wine" rather than "//.wine".
        Setting.Path = (Home == "/" ? "" : Home) + "/.wine";
        return Setting;
    }
    Setting.FromVariable = true;
    // A relative WINEPREFIX leaves Path empty and fills Error.
    if (Prefix[0] == '/')
        Setting.Path = WithoutTrailingSlashes(Prefix);
    else
        Setting.Error = NotAbsolutePrefixMessage("WINEPREFIX", Prefix);
    return Setting;
}

void SetWinePrefixPath(const std::string& Path) {
    // An empty Path sends WinePrefixPath back to the environment.
    if (Path.empty())
        ChosenPrefix.reset();
    else
        ChosenPrefix = WithoutTrailingSlashes(Path);
}

std::string WinePrefixPath() {
    if (ChosenPrefix)
        return *ChosenPrefix;
    return PrefixFromEnvironment().Path;
}

std::optional<std::string> ResolveWindowsPath(std::string_view AnsiPath) {
    // Converted before it is split: a double-byte character may end in a byte
    // that looks like '\\', which UTF-8 never does.
    std::string Given = AnsiToUtf8(AnsiPath);
    if (Given.empty())
        return std::nullopt;
    // Two leading separators, as in a UNC path, name nothing here.
    if (Given.size() >= 2 && IsSeparator(Given[0]) && IsSeparator(Given[1]))
        return std::nullopt;
    std::string Root;
    std::string_view Rest = Given;
    bool Drive = Given.size() >= 2 && Given[1] == ':' &&
                 ((Given[0] >= 'A' && Given[0] <= 'Z') || (Given[0] >= 'a' && Given[0] <= 'z'));
    if (Drive) {
        // Setting bit 0x20 lowers an ASCII letter: 'C' (0x43) becomes 'c' (0x63), so "C:\x"
        // resolves under prefix/dosdevices/c:.
        char Letter = static_cast<char>(Given[0] | 0x20);
        Root = WinePrefixPath() + "/dosdevices/" + Letter + ":";
        Rest.remove_prefix(2);
    } else if (!IsSeparator(Given[0])) {
        // A path that starts with a separator keeps Root empty, so the joined result begins with
        // "/".
        Root = ".";
    }
    std::vector<std::string> Parts;
    for (std::string& Part : SplitComponents(Rest)) {
        if (Part == ".")
            continue;
        // ".." removes the last kept part. At a drive's root or at "/" it is dropped. Only a
        // relative path keeps a leading "..": "C:\a\..\..\b" gives {b}, while "..\x" gives {"..",
        // "x"}.
        if (Part == "..") {
            if (!Parts.empty() && Parts.back() != "..")
                Parts.pop_back();
            else if (!Drive && Root == ".")
                Parts.push_back(Part);
            continue;
        }
        Parts.push_back(std::move(Part));
    }
    std::string Path = Root;
    for (const std::string& Part : Parts) {
        // Each part is matched inside the folder resolved so far, so a case-corrected folder name
        // is used for the next lookup.
        std::string Name = Part == ".." ? Part : MatchComponent(Path, Part);
        Path += "/";
        Path += Name;
    }
    // Path is empty only for a bare separator such as "\", which resolves to "/".
    return Path.empty() ? "/" : Path;
}
