/*
 * Reads Lutris's per-game YAML files for prefixes. LutrisGameFolders picks the config or the data
 * lutris/games folder, once for the native build and once for Flatpak. LutrisPrefixes reads each
 * .yml or .yaml file there through ReadRecordsIn, takes a fallback name from the file name with
 * SlugOf, and keeps the games whose file names a prefix.
 */
#include "platform/launchers/linux/LutrisGames.h"

#include <sys/stat.h>
#include <yaml-cpp/yaml.h>

namespace {

bool IsFolder(const std::string& Path) {
    struct stat St;
    return ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// Lutris names a game's file SLUG-TIMESTAMP.yml.
std::string SlugOf(const std::string& FileName) {
    // "celeste-1612345678.yml" gives "celeste". "my-game.yml" stays "my-game", because "game" is
    // not digits. "-123" and "game-" are kept whole by the Dash > 0 and non-empty checks.
    std::string Stem = FileName.substr(0, FileName.rfind('.'));
    size_t Dash = Stem.rfind('-');
    if (Dash != std::string::npos && Dash > 0 &&
        Stem.find_first_not_of("0123456789", Dash + 1) == std::string::npos &&
        Dash + 1 < Stem.size())
        Stem.resize(Dash);
    return Stem;
}

std::string Scalar(const YAML::Node& Node) {
    // An absent node, or one that is not a scalar, gives empty.
    return Node && Node.IsScalar() ? Node.Scalar() : std::string();
}

} // namespace

std::optional<TPrefixCandidate> LutrisGame(std::string_view Text, const std::string& Slug,
                                           const std::string& Home, std::string& Why) {
    YAML::Node Root;
    try {
        // Only loading is in the try, so just a parse error makes the result nothing.
        Root = YAML::Load(std::string(Text));
    } catch (const YAML::Exception& E) {
        Why = "it does not parse as YAML (" + E.msg + ")";
        return std::nullopt;
    }
    TPrefixCandidate Game{Slug, {}};
    // A top that is not a mapping parses, but gives no Path, so LutrisPrefixes drops it without a
    // note.
    if (!Root.IsMap())
        return Game;
    if (std::string Name = Scalar(Root["name"]); !Name.empty())
        Game.Name = Name;
    if (YAML::Node Section = Root["game"]; Section && Section.IsMap())
        Game.Path = RecordPath(Scalar(Section["prefix"]), Home);
    return Game;
}

std::vector<std::string> LutrisGameFolders(const std::string& Home) {
    std::vector<std::string> Folders;
    auto Add = [&](const std::string& Config, const std::string& Data) {
        // The config folder is used only when its lutris folder exists as a directory. When
        // neither exists, the data path is given.
        Folders.push_back((IsFolder(Config + "/lutris") ? Config : Data) + "/lutris/games");
    };
    Add(XdgFolder("XDG_CONFIG_HOME", Home, "/.config"),
        XdgFolder("XDG_DATA_HOME", Home, "/.local/share"));
    std::string Flatpak = Home + "/.var/app/net.lutris.Lutris";
    Add(Flatpak + "/config", Flatpak + "/data");
    return Folders;
}

std::vector<TPrefixCandidate> LutrisPrefixes(const std::string& Home) {
    std::vector<TPrefixCandidate> Found;
    ReadRecordsIn(LutrisGameFolders(Home), {".yml", ".yaml"},
                  [&](const std::string& Name, std::string_view Text, std::string& Why) {
                      std::optional<TPrefixCandidate> Game =
                          LutrisGame(Text, SlugOf(Name), Home, Why);
                      // A file that parses but names no prefix is skipped. true is still returned,
                      // so no note is written.
                      if (Game && !Game->Path.empty())
                          Found.push_back(std::move(*Game));
                      return Game.has_value();
                  });
    return Found;
}
