// Heroic's prefixes: the "winePrefix" of each game in the GamesConfig/*.json
// files under heroic/ in the configuration folder (XDG_CONFIG_HOME, ~/.config
// by default; the Flatpak build's ~/.var/app/com.heroicgameslauncher.hgl/
// config), and the default ones, ~/Games/Heroic/Prefixes/TITLE (older:
// .../Prefixes/default/TITLE). A Proton prefix keeps its registry in pfx/.
#pragma once

#include "platform/launchers/linux/LauncherRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The prefixes that the text of one GamesConfig file records, named by the
// prefix folder's name (Heroic names it by the game's title). Nothing when
// the text does not parse; Why then says how.
std::optional<std::vector<TPrefixCandidate>> HeroicGames(std::string_view Text,
                                                         const std::string& Home, std::string& Why);

// The recorded prefixes in the order of the files' names, then the default
// ones. Reads each file with a bound; one that does not parse is passed over
// with a note on standard error.
std::vector<TPrefixCandidate> HeroicPrefixes(const std::string& Home);

// The GamesConfig folders and default prefix folders that HeroicPrefixes
// looks through.
std::vector<std::string> HeroicFolders(const std::string& Home);
