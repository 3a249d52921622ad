/*
 * Parses a launcher's JSON record and hands each object among the top-level values to the caller's
 * Game callback, collecting the candidates it returns, in order.
 */
#include "platform/launchers/linux/JsonRecord.h"

std::optional<std::vector<TPrefixCandidate>>
JsonGames(std::string_view Text, bool ListsToo, std::string& Why,
          const std::function<std::optional<TPrefixCandidate>(const nlohmann::json& Game)>& Game) {
    // Parses with no callback and without exceptions, so bad text yields a discarded value instead
    // of throwing.
    nlohmann::json Root = nlohmann::json::parse(Text, nullptr, false);
    if (Root.is_discarded()) {
        Why = "it does not parse as JSON";
        return std::nullopt;
    }
    std::vector<TPrefixCandidate> Games;
    // A scalar top, such as a number, is an empty list rather than a failure.
    if (!Root.is_object() && !(ListsToo && Root.is_array()))
        return Games;
    // Iterating an object gives its values, so the keys are ignored.
    for (const nlohmann::json& Value : Root)
        if (Value.is_object())
            if (std::optional<TPrefixCandidate> Found = Game(Value))
                Games.push_back(std::move(*Found));
    return Games;
}

std::string JsonText(const nlohmann::json& Game, const char* Key) {
    auto Value = Game.find(Key);
    // A non-string value, such as a number, gives empty.
    return Value != Game.end() && Value->is_string() ? Value->get<std::string>() : std::string();
}
