/*
 * Builds the single list of Wine prefixes across the launchers. The Sources table drives two
 * passes: first each launcher's record reader, then each fixed folder, both tagging a prefix with
 * the launcher's position. TCollector keeps only folders that hold a regular system.reg, drops a
 * folder already taken by device and inode, and records its owner. Sorted then groups the result
 * by position, so the first pass to reach a folder keeps it while each launcher's prefixes still
 * come together. ~/.wine goes in first, with position 0.
 */
#include "platform/launchers/linux/LauncherPrefixes.h"

#include "platform/launchers/linux/BottlesFolders.h"
#include "platform/launchers/linux/FaugusGames.h"
#include "platform/launchers/linux/HeroicGames.h"
#include "platform/launchers/linux/LauncherRecord.h"
#include "platform/launchers/linux/LutrisGames.h"
#include "platform/launchers/linux/SteamLibraries.h"
#include "platform/wine/linux/WinePrefix.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

// Where each launcher's prefixes come from, in the order they are listed:
// a reader of its records, a fixed folder, or both.
struct TSource {
    // Both the TLauncherPrefix::Launcher value and what LauncherNames lists.
    const char* Launcher;
    // Null for a launcher that has only a fixed folder.
    std::vector<TPrefixCandidate> (*Recorded)(const std::string& Home);
    const char* Folder = nullptr; // under the home folder
    bool Proton = false;          // the registry may be in the entry's pfx/
};

// The order of this table is the order of the launchers in the result. Both passes and
// LauncherPlaces walk it.
const TSource Sources[] = {
    {"Bottles", BottlesPrefixes},
    {"Lutris", LutrisPrefixes, "/Games"},
    {"PlayOnLinux", nullptr, "/.PlayOnLinux/wineprefix"},
    {"CrossOver", nullptr, "/.cxoffice"},
    {"Steam", SteamPrefixes},
    {"Heroic", HeroicPrefixes},
    {"umu", nullptr, "/Games/umu", true},
    {"Faugus", FaugusPrefixes},
    {"Phoenicis", nullptr, "/.Phoenicis/containers/wineprefix"},
};

// Each entry is a candidate named by its folder name. With Proton, PrefixIn may pick the entry's
// pfx/ instead.
std::vector<TPrefixCandidate> FolderPrefixes(const std::string& Folder, bool Proton) {
    std::vector<TPrefixCandidate> Found;
    for (const std::string& Name : FolderEntries(Folder)) {
        std::string Path = Folder + "/" + Name;
        Found.push_back({Name, Proton ? PrefixIn(Path) : Path});
    }
    return Found;
}

class TCollector {
public:
    void Add(const char* Launcher, const std::string& Name, const std::string& Path,
             size_t Order = 0) {
        struct stat St;
        // stat follows links. A missing system.reg, or one that is not a regular file, rejects the
        // folder before it is marked as seen.
        if (::stat((Path + "/system.reg").c_str(), &St) != 0 || !S_ISREG(St.st_mode))
            return;
        // A folder reached before, through another path or link, is dropped, so the first pass to
        // add it keeps its name.
        if (!Prefixes.First(Path))
            return;
        // Without an owner, the id falls back to the owner of system.reg, whose stat St still
        // holds.
        std::optional<TPrefixOwner> Owner = PrefixOwner(Path);
        Found.push_back({Launcher, Name, Path, Owner ? Owner->Name : std::string(),
                         Owner ? Owner->Id : St.st_uid});
        // Orders runs parallel to Found, one position per prefix added.
        Orders.push_back(Order);
    }
    // Those found, by the order each was added with, then as they came.
    std::vector<TLauncherPrefix> Sorted() {
        std::vector<size_t> Index(Found.size());
        for (size_t I = 0; I < Index.size(); ++I)
            Index[I] = I;
        // A stable sort keeps arrival order among equal positions. Pass one adds Bottles(1),
        // Lutris(2) and Steam(5); pass two adds Lutris ~/Games(2) and PlayOnLinux(3). The result
        // is Bottles, Lutris record, Lutris folder, PlayOnLinux, Steam.
        std::stable_sort(Index.begin(), Index.end(),
                         [&](size_t A, size_t B) { return Orders[A] < Orders[B]; });
        std::vector<TLauncherPrefix> Result;
        for (size_t I : Index)
            Result.push_back(std::move(Found[I]));
        return Result;
    }
    // Sorted moves the entries out of this vector, so the collector is finished once Sorted has
    // run.
    std::vector<TLauncherPrefix> Found;

private:
    TSeenFolders Prefixes;
    std::vector<size_t> Orders;
};

} // namespace

std::vector<TLauncherPrefix> LauncherPrefixes(const std::string& Home) {
    TCollector Collector;
    // Position 0 sorts it ahead of every launcher. Being added first, it also takes the folder
    // before any launcher can.
    Collector.Add("Wine", ".wine", Home + "/.wine");
    // A folder that a record names comes by the record's name, though it may
    // be met again in a launcher's fixed folder: the records are read first.
    size_t Order = 1;
    for (const TSource& Source : Sources) {
        if (Source.Recorded)
            for (const TPrefixCandidate& Prefix : Source.Recorded(Home))
                Collector.Add(Source.Launcher, Prefix.Name, Prefix.Path, Order);
        // The counter goes up for every source, reader or not, so a launcher's position is its
        // index plus one in both passes.
        ++Order;
    }
    // Reset, so that each fixed folder gets the same position as its launcher's records.
    Order = 1;
    for (const TSource& Source : Sources) {
        if (Source.Folder)
            for (const TPrefixCandidate& Prefix :
                 FolderPrefixes(Home + Source.Folder, Source.Proton))
                Collector.Add(Source.Launcher, Prefix.Name, Prefix.Path, Order);
        ++Order;
    }
    return Collector.Sorted();
}

std::vector<std::string> LauncherNames() {
    std::vector<std::string> Names;
    for (const TSource& Source : Sources)
        Names.push_back(Source.Launcher);
    return Names;
}

// The reader-backed places come first and the fixed folders last. Each string describes a place
// for the user and is not a path to open.
std::vector<std::string> LauncherPlaces(const std::string& Home) {
    std::vector<std::string> Where = {Home + "/.wine"};
    for (const std::string& Folder : BottlesFolders(Home))
        Where.push_back(Folder + "/* (placeholder.yml, bottle.yml)");
    for (const std::string& Folder : LutrisGameFolders(Home))
        Where.push_back(Folder + "/*.yml (game: prefix:)");
    for (const std::string& Root : SteamRoots(Home))
        Where.push_back(Root + "/steamapps/libraryfolders.vdf (compatdata/*/pfx)");
    for (const std::string& Place : HeroicFolders(Home))
        Where.push_back(Place);
    for (const std::string& Place : FaugusPlaces(Home))
        Where.push_back(Place);
    for (const TSource& Source : Sources)
        if (Source.Folder)
            Where.push_back(Home + Source.Folder + "/*");
    return Where;
}
