// Lutris's prefixes: the "prefix" of the "game" section of each game's
// YAML file under lutris/games/ in the configuration folder (when
// XDG_CONFIG_HOME/lutris is there, ~/.config by default) or else in the data
// folder (XDG_DATA_HOME, ~/.local/share by default); for the Flatpak build
// the same under ~/.var/app/net.lutris.Lutris/{config,data}.
#pragma once

#include "platform/launchers/linux/LauncherRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The prefix and name that the text of one game's YAML file gives: its
// "name" when it has one, else Slug; no Path when it names no prefix.
// Nothing when the text does not parse; Why then says how.
std::optional<TPrefixCandidate> LutrisGame(std::string_view Text, const std::string& Slug,
                                           const std::string& Home, std::string& Why);

// The prefixes that every game file records, named by the game, in the
// order of the files' names. Reads each file with a bound; one that does not
// parse is passed over with a note on standard error.
std::vector<TPrefixCandidate> LutrisPrefixes(const std::string& Home);

// The folders of game files that LutrisPrefixes reads.
std::vector<std::string> LutrisGameFolders(const std::string& Home);
