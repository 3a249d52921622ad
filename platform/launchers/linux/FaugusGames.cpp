#include "platform/launchers/linux/FaugusGames.h"

#include "platform/wine/linux/SmallFile.h"

#include <nlohmann/json.hpp>

namespace {

std::string GamesRecord(const std::string& Home) {
    return XdgFolder("XDG_DATA_HOME", Home, "/.local/share") + "/faugus-launcher/games.json";
}

std::string TextOf(const nlohmann::json& Game, const char* Key) {
    auto Value = Game.find(Key);
    return Value != Game.end() && Value->is_string() ? Value->get<std::string>() : std::string();
}

} // namespace

std::optional<std::vector<TPrefixCandidate>>
FaugusGames(std::string_view Text, const std::string& Home, std::string& Why) {
    nlohmann::json Root = nlohmann::json::parse(Text, nullptr, false);
    if (Root.is_discarded()) {
        Why = "it does not parse as JSON";
        return std::nullopt;
    }
    std::vector<TPrefixCandidate> Games;
    if (!Root.is_array() && !Root.is_object())
        return Games;
    for (const nlohmann::json& Game : Root) {
        if (!Game.is_object())
            continue;
        std::string Path = RecordPath(TextOf(Game, "prefix"), Home);
        if (Path.empty())
            continue;
        std::string Name = TextOf(Game, "title");
        if (Name.empty())
            Name = TextOf(Game, "name");
        Games.push_back({Name.empty() ? LastName(Path) : Name, PrefixIn(Path)});
    }
    return Games;
}

std::vector<TPrefixCandidate> FaugusPrefixes(const std::string& Home) {
    std::vector<TPrefixCandidate> Found;
    std::string Record = GamesRecord(Home);
    if (std::optional<std::string> Text = ReadSmallFile(Record, RecordBytes)) {
        std::string Why;
        if (std::optional<std::vector<TPrefixCandidate>> Games = FaugusGames(*Text, Home, Why))
            Found = std::move(*Games);
        else
            NoteRecordPassedOver(Record, Why);
    }
    std::string Folder = Home + "/Faugus";
    for (const std::string& Title : FolderEntries(Folder))
        Found.push_back({Title, PrefixIn(Folder + "/" + Title)});
    return Found;
}

std::vector<std::string> FaugusPlaces(const std::string& Home) {
    return {GamesRecord(Home) + " (prefix)", Home + "/Faugus/*"};
}
