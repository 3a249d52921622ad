// Faugus Launcher's prefixes: ~/Faugus/TITLE, and the "prefix" of each game
// that games.json under faugus-launcher/ in the data folder (XDG_DATA_HOME,
// ~/.local/share by default) records. A Proton prefix keeps its registry in
// pfx/.
#pragma once

#include "platform/launchers/linux/LauncherRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The prefixes that the text of games.json records (a list of games, or an
// object of them), named by the game's "title" (or "name"; the folder's name
// when it has neither). Nothing when the text does not parse; Why then says
// how.
std::optional<std::vector<TPrefixCandidate>> FaugusGames(std::string_view Text,
                                                         const std::string& Home, std::string& Why);

// The recorded prefixes, then those under ~/Faugus. Reads games.json with a
// bound; when it does not parse it is passed over with a note on standard
// error.
std::vector<TPrefixCandidate> FaugusPrefixes(const std::string& Home);

// The record and the folder that FaugusPrefixes looks through.
std::vector<std::string> FaugusPlaces(const std::string& Home);
