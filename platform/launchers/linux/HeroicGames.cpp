#include "platform/launchers/linux/HeroicGames.h"

#include "platform/wine/linux/SmallFile.h"

#include <nlohmann/json.hpp>

namespace {

std::vector<std::string> ConfigFolders(const std::string& Home) {
    return {XdgFolder("XDG_CONFIG_HOME", Home, "/.config") + "/heroic/GamesConfig",
            Home + "/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig"};
}

std::vector<std::string> DefaultFolders(const std::string& Home) {
    return {Home + "/Games/Heroic/Prefixes", Home + "/Games/Heroic/Prefixes/default"};
}

} // namespace

std::optional<std::vector<TPrefixCandidate>>
HeroicGames(std::string_view Text, const std::string& Home, std::string& Why) {
    nlohmann::json Root = nlohmann::json::parse(Text, nullptr, false);
    if (Root.is_discarded()) {
        Why = "it does not parse as JSON";
        return std::nullopt;
    }
    std::vector<TPrefixCandidate> Games;
    if (!Root.is_object())
        return Games;
    for (const auto& [Key, Game] : Root.items()) {
        if (!Game.is_object())
            continue;
        auto Prefix = Game.find("winePrefix");
        if (Prefix == Game.end() || !Prefix->is_string())
            continue;
        std::string Path = RecordPath(Prefix->get<std::string>(), Home);
        if (!Path.empty())
            Games.push_back({LastName(Path), PrefixIn(Path)});
    }
    return Games;
}

std::vector<TPrefixCandidate> HeroicPrefixes(const std::string& Home) {
    std::vector<TPrefixCandidate> Found;
    for (const std::string& Folder : ConfigFolders(Home))
        for (const std::string& Name : FolderEntries(Folder)) {
            if (!Name.ends_with(".json"))
                continue;
            std::string Record = Folder + "/" + Name;
            std::optional<std::string> Text = ReadSmallFile(Record, RecordBytes);
            if (!Text)
                continue;
            std::string Why;
            std::optional<std::vector<TPrefixCandidate>> Games = HeroicGames(*Text, Home, Why);
            if (!Games) {
                NoteRecordPassedOver(Record, Why);
                continue;
            }
            for (TPrefixCandidate& Game : *Games)
                Found.push_back(std::move(Game));
        }
    for (const std::string& Folder : DefaultFolders(Home))
        for (const std::string& Title : FolderEntries(Folder))
            Found.push_back({Title, PrefixIn(Folder + "/" + Title)});
    return Found;
}

std::vector<std::string> HeroicFolders(const std::string& Home) {
    std::vector<std::string> Folders;
    for (const std::string& Folder : ConfigFolders(Home))
        Folders.push_back(Folder + "/*.json (winePrefix)");
    for (const std::string& Folder : DefaultFolders(Home))
        Folders.push_back(Folder + "/*");
    return Folders;
}
