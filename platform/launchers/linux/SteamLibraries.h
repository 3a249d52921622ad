// Steam's Proton prefixes: LIBRARY/steamapps/compatdata/ID/pfx in each
// library that a Steam installation's steamapps/libraryfolders.vdf lists,
// the installation itself being the first library.
#pragma once

#include "platform/launchers/linux/LauncherRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The libraries listed in the text of a libraryfolders.vdf, in both of the
// formats Steam has written: a block per library holding "path" (since
// mid-2021), or a numbered key whose value is the path. Nothing when the
// text does not parse.
std::optional<std::vector<std::string>> LibrariesInVdf(std::string_view Text);

// The Steam installations under Home: the native, Debian, Flatpak and Snap
// ones.
std::vector<std::string> SteamRoots(const std::string& Home);

// The Proton prefixes of every library of every installation, each library
// looked through once however often it is listed, named by the game's name
// in its appmanifest_ID.acf (the ID when there is none). A library written by
// the Flatpak installation is looked for where its sandbox keeps it first.
// Reads only the libraryfolders.vdf and appmanifest files, each with a bound;
// one that does not parse is passed over with a note on standard error.
std::vector<TPrefixCandidate> SteamPrefixes(const std::string& Home);
