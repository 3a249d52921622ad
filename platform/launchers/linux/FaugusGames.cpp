/*
 * Gathers Faugus Launcher's prefixes from its games.json record and from the entries of ~/Faugus.
 * FaugusGames parses the record's text through JsonGames and accepts a list or an object at the
 * top. FaugusPrefixes reads the file with ReadRecord and then appends the folder entries.
 * FaugusPlaces describes both places for the user.
 */
#include "platform/launchers/linux/FaugusGames.h"

#include "platform/launchers/linux/JsonRecord.h"

namespace {

std::string GamesRecord(const std::string& Home) {
    return XdgFolder("XDG_DATA_HOME", Home, "/.local/share") + "/faugus-launcher/games.json";
}

} // namespace

std::optional<std::vector<TPrefixCandidate>>
FaugusGames(std::string_view Text, const std::string& Home, std::string& Why) {
    return JsonGames(
        Text, true, Why, [&](const nlohmann::json& Game) -> std::optional<TPrefixCandidate> {
            // A game whose prefix is missing, not a string or relative is dropped.
            std::string Path = RecordPath(JsonText(Game, "prefix"), Home);
            if (Path.empty())
                return std::nullopt;
            std::string Name = JsonText(Game, "title");
            if (Name.empty())
                Name = JsonText(Game, "name");
            // The name falls back to the recorded folder's last name, taken before PrefixIn may
            // append /pfx: "/h/Faugus/Doom" gives "Doom".
            return TPrefixCandidate{Name.empty() ? LastName(Path) : Name, PrefixIn(Path)};
        });
}

std::vector<TPrefixCandidate> FaugusPrefixes(const std::string& Home) {
    std::vector<TPrefixCandidate> Found;
    ReadRecord(GamesRecord(Home), [&](std::string_view Text, std::string& Why) {
        std::optional<std::vector<TPrefixCandidate>> Games = FaugusGames(Text, Home, Why);
        // Found is still empty here, so replacing it is safe. The ~/Faugus entries are appended
        // after the recorded games.
        if (Games)
            Found = std::move(*Games);
        return Games.has_value();
    });
    std::string Folder = Home + "/Faugus";
    for (const std::string& Title : FolderEntries(Folder))
        Found.push_back({Title, PrefixIn(Folder + "/" + Title)});
    return Found;
}

std::vector<std::string> FaugusPlaces(const std::string& Home) {
    return {GamesRecord(Home) + " (prefix)", Home + "/Faugus/*"};
}
