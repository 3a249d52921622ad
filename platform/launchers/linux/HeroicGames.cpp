/*
 * Collects Heroic's prefixes from the per-game JSON files in the native and Flatpak GamesConfig
 * folders, and from the default prefix folders. HeroicGames parses one file through JsonGames,
 * taking object tops only, and keeps each winePrefix. HeroicPrefixes runs every *.json file
 * through ReadRecordsIn, appending in file order, then lists the entries of both default folders.
 * HeroicFolders describes the same places.
 */
#include "platform/launchers/linux/HeroicGames.h"

#include "platform/launchers/linux/JsonRecord.h"

namespace {

std::vector<std::string> ConfigFolders(const std::string& Home) {
    return {XdgFolder("XDG_CONFIG_HOME", Home, "/.config") + "/heroic/GamesConfig",
            Home + "/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig"};
}

std::vector<std::string> DefaultFolders(const std::string& Home) {
    // The second folder lies inside the first, so "default" also comes up as an entry of the
    // first. The caller's system.reg check is what drops it when it is not itself a prefix.
    return {Home + "/Games/Heroic/Prefixes", Home + "/Games/Heroic/Prefixes/default"};
}

} // namespace

std::optional<std::vector<TPrefixCandidate>>
HeroicGames(std::string_view Text, const std::string& Home, std::string& Why) {
    // False: an array at the top yields no games, since only the values of an object are games
    // here.
    return JsonGames(Text, false, Why,
                     [&](const nlohmann::json& Game) -> std::optional<TPrefixCandidate> {
                         std::string Path = RecordPath(JsonText(Game, "winePrefix"), Home);
                         if (Path.empty())
                             return std::nullopt;
                         // Named by the last name of the recorded path, such as
                         // ".../Prefixes/Hades" giving "Hades", even when PrefixIn picks its pfx/.
                         return TPrefixCandidate{LastName(Path), PrefixIn(Path)};
                     });
}

std::vector<TPrefixCandidate> HeroicPrefixes(const std::string& Home) {
    std::vector<TPrefixCandidate> Found;
    ReadRecordsIn(ConfigFolders(Home), {".json"},
                  [&](const std::string&, std::string_view Text, std::string& Why) {
                      std::optional<std::vector<TPrefixCandidate>> Games =
                          HeroicGames(Text, Home, Why);
                      if (Games)
                          Found.insert(Found.end(), Games->begin(), Games->end());
                      return Games.has_value();
                  });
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
