// The launchers' records written in JSON (Heroic's games, Faugus's list):
// games, each an object, among the values at the record's top.
#pragma once

#include "platform/launchers/linux/LauncherRecord.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What Game gives for each object among the values of Text's top (those of
// an object, and with ListsToo the items of an array), in their order; none
// for a top of another kind. Nothing when Text does not parse, Why then
// saying so in the words of a note. Raises only what Game raises.
std::optional<std::vector<TPrefixCandidate>>
JsonGames(std::string_view Text, bool ListsToo, std::string& Why,
          const std::function<std::optional<TPrefixCandidate>(const nlohmann::json& Game)>& Game);

// Game's value for Key when it is a string, else empty.
std::string JsonText(const nlohmann::json& Game, const char* Key);
