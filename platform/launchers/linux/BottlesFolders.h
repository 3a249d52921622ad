// Bottles's prefixes: each bottle under bottles/ in its data folder
// (XDG_DATA_HOME/bottles, ~/.local/share/bottles by default; the Flatpak
// build's ~/.var/app/com.usebottles.bottles/data/bottles), a bottle with a
// custom path being there only as a placeholder.yml whose "Path" names the
// real folder; and each bottle under the folder that "custom_bottles_path"
// in the data folder's data.yml names.
#pragma once

#include "platform/launchers/linux/LauncherRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The value of Key in the YAML mapping Text; empty when it has none or is
// not a mapping. Nothing when the text does not parse; Why then says how.
std::optional<std::string> YamlText(std::string_view Text, const char* Key, std::string& Why);

// Every bottle, in the order of the folders' names, named by the "Name" of
// its bottle.yml (the folder's name when it has none). Reads only
// placeholder.yml, bottle.yml and data.yml, each with a bound; one that does
// not parse is passed over with a note on standard error.
std::vector<TPrefixCandidate> BottlesPrefixes(const std::string& Home);

// The bottles folders that BottlesPrefixes looks through.
std::vector<std::string> BottlesFolders(const std::string& Home);
