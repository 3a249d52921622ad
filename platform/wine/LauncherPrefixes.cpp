/*
 * Finds the Wine prefixes that launchers keep under a home folder. LauncherPrefixes passes
 * candidate folders to TCollector::Add in a fixed order: ~/.wine, then each sorted entry of each
 * launcher folder, then compatdata/ID/pfx in each Steam library named by a libraryfolders.vdf. Add
 * keeps a folder only when it holds a regular system.reg and its device and inode have not been
 * seen. A second TSeenFolders makes each Steam compatdata folder be walked once. LauncherPlaces
 * describes the same places as text and touches no files.
 */
#include "platform/wine/LauncherPrefixes.h"

#include "platform/wine/SmallFile.h"
#include "platform/wine/WinePrefix.h"

#include <algorithm>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

namespace {

// One launcher's folder, each of whose entries is a candidate prefix.
struct TPlace {
    const char* Launcher;
    std::string Folder; // holds one prefix per entry
};

// The order here sets the result order after ~/.wine; Bottles has two folders, both reported under
// the launcher name "Bottles".
std::vector<TPlace> Places(const std::string& Home) {
    return {{"Bottles", Home + "/.local/share/bottles/bottles"},
            {"Bottles", Home + "/.var/app/com.usebottles.bottles/data/bottles/bottles"},
            {"Lutris", Home + "/Games"},
            {"PlayOnLinux", Home + "/.PlayOnLinux/wineprefix"},
            {"CrossOver", Home + "/.cxoffice"}};
}

// Each root is itself a library; when one links to the other, the device and inode check makes it
// count once.
const char* const SteamRoots[] = {"/.steam/steam", "/.local/share/Steam"};

// A missing or unreadable folder gives an empty list; std::sort puts names in byte order, which
// becomes the result order within a launcher.
std::vector<std::string> SortedEntries(const std::string& Folder) {
    std::vector<std::string> Names;
    DIR* Dir = opendir(Folder.c_str());
    if (!Dir)
        return Names;
    while (dirent* Entry = readdir(Dir)) {
        std::string Name = Entry->d_name;
        if (Name != "." && Name != "..")
            Names.push_back(std::move(Name));
    }
    closedir(Dir);
    std::sort(Names.begin(), Names.end());
    return Names;
}

// The quoted "path" values of a libraryfolders.vdf, unescaped.
std::vector<std::string> SteamLibraries(const std::string& Vdf) {
    std::vector<std::string> Libraries;
    // An absent, non-regular or oversized file gives no libraries, and the roots are still
    // searched.
    std::optional<std::string> File = ReadSmallFile(Vdf, RecordBytes);
    if (!File)
        return Libraries;
    std::string_view Text = *File;
    std::vector<std::string> Tokens;
    // Each double-quoted run becomes one token, and a backslash takes the next character as it is,
    // so "a\"b" gives a"b. An unclosed last quote still gives a token running to the end, and a
    // backslash that ends the text is kept.
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '"')
            continue;
        std::string Token;
        for (++I; I < Text.size() && Text[I] != '"'; ++I) {
            if (Text[I] == '\\' && I + 1 < Text.size())
                ++I;
            Token += Text[I];
        }
        Tokens.push_back(std::move(Token));
    }
    // Any token equal to "path" takes the one after it, so a pair such as "path" "/mnt/games"
    // gives /mnt/games; a "path" that is the last token is ignored.
    for (size_t I = 0; I + 1 < Tokens.size(); ++I)
        if (Tokens[I] == "path")
            Libraries.push_back(Tokens[I + 1]);
    return Libraries;
}

// A folder by its device and inode: the same however it is reached.
class TSeenFolders {
public:
    // True the first time Path's folder comes; false then, and when it cannot be looked at.
    bool First(const std::string& Path, struct stat& St) {
        // The && short-circuits, so a path that stat cannot reach records nothing. insert's second
        // member is false when the pair was already there. St stays filled for the caller.
        return ::stat(Path.c_str(), &St) == 0 && Seen.insert({St.st_dev, St.st_ino}).second;
    }

private:
    std::set<std::pair<dev_t, ino_t>> Seen;
};

class TCollector {
public:
    void Add(const char* Launcher, const std::string& Name, const std::string& Path) {
        struct stat St;
        // stat follows links, so a system.reg that is a link to a regular file counts.
        if (::stat((Path + "/system.reg").c_str(), &St) != 0 || !S_ISREG(St.st_mode))
            return;
        // From here on, St holds the prefix folder's own stat rather than system.reg's, and st_uid
        // serves as the owner number when PrefixOwner fails.
        if (!Prefixes.First(Path, St))
            return;
        // PrefixOwner stats the folder again; if that fails, the name stays empty and the number
        // comes from St.
        std::optional<TPrefixOwner> Owner = PrefixOwner(Path);
        Found.push_back({Launcher, Name, Path, Owner ? Owner->Name : std::string(),
                         Owner ? Owner->Id : St.st_uid});
    }
    // Insertion order, which is the order LauncherPrefixes feeds folders in.
    std::vector<TLauncherPrefix> Found;

private:
    TSeenFolders Prefixes;
};

} // namespace

std::vector<TLauncherPrefix> LauncherPrefixes(const std::string& Home) {
    TCollector Collector;
    // Comes first so that ~/.wine keeps its own entry when a launcher entry links to the same
    // folder.
    Collector.Add("Wine", ".wine", Home + "/.wine");
    for (const TPlace& Place : Places(Home))
        for (const std::string& Name : SortedEntries(Place.Folder))
            Collector.Add(Place.Launcher, Name, Place.Folder + "/" + Name);
    // Separate from the collector's set, so a library listed under both roots or twice in one file
    // is walked once. A failing stat skips a library that has no compatdata folder.
    TSeenFolders Libraries;
    for (const char* Root : SteamRoots) {
        // The root itself first, then the libraries in the order the file lists them.
        std::vector<std::string> Listed = {Home + Root};
        for (std::string& Library : SteamLibraries(Home + Root + "/steamapps/libraryfolders.vdf"))
            Listed.push_back(std::move(Library));
        for (const std::string& Library : Listed) {
            std::string CompatData = Library + "/steamapps/compatdata";
            struct stat St;
            if (!Libraries.First(CompatData, St))
                continue;
            for (const std::string& Id : SortedEntries(CompatData))
                Collector.Add("Steam", Id, CompatData + "/" + Id + "/pfx");
        }
    }
    return std::move(Collector.Found);
}

std::vector<std::string> LauncherPlaces(const std::string& Home) {
    std::vector<std::string> Where = {Home + "/.wine"};
    for (const TPlace& Place : Places(Home))
        Where.push_back(Place.Folder + "/*");
    for (const char* Root : SteamRoots)
        Where.push_back(Home + Root + "/steamapps/libraryfolders.vdf (compatdata/*/pfx)");
    return Where;
}
