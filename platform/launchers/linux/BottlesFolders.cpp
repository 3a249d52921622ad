/*
 * Finds the bottles that Bottles keeps and names each one from its own YAML records.
 * BottlesFolders gives each data folder's bottles/ subfolder, native first and then Flatpak, each
 * followed by the custom folder that the data folder's data.yml names. BottlesPrefixes lists each
 * entry of those folders, follows a placeholder.yml's Path to the real bottle, and takes the name
 * from that bottle's bottle.yml. RecordText is the single reader, bounded by RecordBytes, that
 * both of them use.
 */
#include "platform/launchers/linux/BottlesFolders.h"

#include "platform/wine/linux/SmallFile.h"

#include <yaml-cpp/yaml.h>

namespace {

std::vector<std::string> DataFolders(const std::string& Home) {
    return {XdgFolder("XDG_DATA_HOME", Home, "/.local/share") + "/bottles",
            Home + "/.var/app/com.usebottles.bottles/data/bottles"};
}

// Key of the YAML file Record: nothing when the file is not there, empty when
// it does not parse (with a note) or has no such key.
std::optional<std::string> RecordText(const std::string& Record, const char* Key) {
    // Nothing here, when the file is absent or cannot be read, lets a caller tell a missing record
    // from one without the key.
    std::optional<std::string> Text = ReadSmallFile(Record, RecordBytes);
    if (!Text)
        return std::nullopt;
    std::string Why;
    std::optional<std::string> Value = YamlText(*Text, Key, Why);
    if (!Value)
        NoteRecordPassedOver(Record, Why);
    // A broken record gives empty, the same as a missing key. For a broken placeholder.yml the
    // Path is "", RecordPath makes that empty, and the bottle is skipped.
    return Value.value_or(std::string());
}

} // namespace

std::optional<std::string> YamlText(std::string_view Text, const char* Key, std::string& Why) {
    try {
        YAML::Node Root = YAML::Load(std::string(Text));
        if (!Root.IsMap())
            return std::string();
        YAML::Node Value = Root[Key];
        // A key whose value is a list or a mapping gives empty, the same as an absent key.
        return Value && Value.IsScalar() ? Value.Scalar() : std::string();
    } catch (const YAML::Exception& E) {
        Why = "it does not parse as YAML (" + E.msg + ")";
        return std::nullopt;
    }
}

std::vector<std::string> BottlesFolders(const std::string& Home) {
    std::vector<std::string> Folders;
    for (const std::string& Data : DataFolders(Home)) {
        Folders.push_back(Data + "/bottles");
        std::string Custom =
            RecordPath(RecordText(Data + "/data.yml", "custom_bottles_path").value_or(""), Home);
        if (!Custom.empty())
            Folders.push_back(Custom);
    }
    return Folders;
}

std::vector<TPrefixCandidate> BottlesPrefixes(const std::string& Home) {
    std::vector<TPrefixCandidate> Found;
    for (const std::string& Folder : BottlesFolders(Home))
        for (const std::string& Entry : FolderEntries(Folder)) {
            std::string Bottle = Folder + "/" + Entry;
            // Only an existing placeholder.yml redirects the bottle. bottle.yml is then read in
            // the real folder, and a Path that is not absolute or "~/..." drops the entry.
            if (std::optional<std::string> Real = RecordText(Bottle + "/placeholder.yml", "Path")) {
                Bottle = RecordPath(*Real, Home);
                if (Bottle.empty())
                    continue;
            }
            std::string Name = RecordText(Bottle + "/bottle.yml", "Name").value_or("");
            // Falls back to the entry's folder name when bottle.yml is absent, broken or has no
            // Name.
            Found.push_back({Name.empty() ? Entry : Name, Bottle});
        }
    return Found;
}
