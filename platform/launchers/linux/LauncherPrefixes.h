// The Wine prefixes that the common launchers keep in a user's home folder.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct TLauncherPrefix {
    std::string Launcher; // "Wine", "Bottles", "Lutris", "PlayOnLinux", "CrossOver", "Steam",
                          // "Heroic", "umu", "Faugus", "Phoenicis"
    std::string Name;     // the launcher's own name for it (the game's or bottle's name in its
                          // record, a Steam game's name), else the folder's name or the Steam id
    std::string Path;     // UTF-8, absolute when Home is
    std::string Owner;    // the user the prefix folder belongs to (a name, or the number)
    uid_t OwnerId = 0;
};

// Every folder under Home that a launcher uses as a prefix and that holds a
// system.reg, ~/.wine first, then by launcher in the order below. A folder
// reached twice (a Steam library listed under two roots, a record and a
// fixed folder, a linked folder) comes once, by the name its record gives.
// Reads the launchers' records, each with a bound (one that does not parse
// is passed over with a note on standard error), and folder entries; never
// fails. Nothing inside a prefix is read.
//   Bottles      each bottle of the bottles folders (BottlesFolders.h)
//   Lutris       each game file's prefix (LutrisGames.h), and ~/Games/NAME
//   PlayOnLinux  ~/.PlayOnLinux/wineprefix/NAME
//   CrossOver    ~/.cxoffice/NAME
//   Steam        each library's compatdata/ID/pfx (SteamLibraries.h)
//   Heroic       each game's winePrefix, and the default prefixes (HeroicGames.h)
//   umu          ~/Games/umu/GAMEID (or its pfx/)
//   Faugus       games.json's prefixes, and ~/Faugus/TITLE (FaugusGames.h)
//   Phoenicis    ~/.Phoenicis/containers/wineprefix/NAME
std::vector<TLauncherPrefix> LauncherPrefixes(const std::string& Home);

// The launchers LauncherPrefixes looks through, in its order, by the names
// it gives them (TLauncherPrefix::Launcher).
std::vector<std::string> LauncherNames();

// The places LauncherPrefixes looks through, with the records it reads there,
// for telling the user.
std::vector<std::string> LauncherPlaces(const std::string& Home);
