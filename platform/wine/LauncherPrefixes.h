// The Wine prefixes that the common launchers keep in a user's home folder.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct TLauncherPrefix {
    std::string Launcher; // "Wine", "Bottles", "Lutris", "PlayOnLinux", "CrossOver", "Steam"
    std::string Name;     // the prefix folder's name, or the Steam application id
    std::string Path;     // UTF-8, absolute when Home is
    std::string Owner;    // the user the prefix folder belongs to (a name, or the number)
    uid_t OwnerId = 0;
};

// Every folder under Home that a launcher uses as a prefix and that holds a
// system.reg, ~/.wine first, then by launcher and by name. A folder reached
// twice (a Steam library listed under two roots, a linked folder) comes once,
// and each library folder is looked through once, however often it is listed.
// Looks only at folder entries and Steam's libraryfolders.vdf (read only up to
// RecordBytes: a larger one is passed over with a note on standard error);
// never fails. Reads nothing inside a prefix folder.
//   Wine         ~/.wine
//   Bottles      ~/.local/share/bottles/bottles/NAME,
//                ~/.var/app/com.usebottles.bottles/data/bottles/bottles/NAME
//   Lutris       ~/Games/NAME
//   PlayOnLinux  ~/.PlayOnLinux/wineprefix/NAME
//   CrossOver    ~/.cxoffice/NAME
//   Steam        LIBRARY/steamapps/compatdata/ID/pfx for each library listed in
//                steamapps/libraryfolders.vdf under ~/.steam/steam or
//                ~/.local/share/Steam (each root being a library itself)
std::vector<TLauncherPrefix> LauncherPrefixes(const std::string& Home);

// The places LauncherPrefixes looks through, for telling the user.
std::vector<std::string> LauncherPlaces(const std::string& Home);
