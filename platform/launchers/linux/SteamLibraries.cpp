/*
 * Finds Steam's Proton prefixes. SteamRoots lists the places a Steam installation may be.
 * SteamPrefixes reads each root's libraryfolders.vdf, maps the libraries listed by the Flatpak
 * installation to where they are seen from outside, and then looks in every root's and library's
 * steamapps/compatdata for ID/pfx holding system.reg. Each prefix is named from its app manifest,
 * and a compatdata folder reached twice counts once through TSeenFolders.
 */
#include "platform/launchers/linux/SteamLibraries.h"

#include "platform/launchers/linux/VdfText.h"
#include "platform/wine/linux/SmallFile.h"

#include <algorithm>
#include <unistd.h>

namespace {

// Inside its sandbox the Flatpak Steam sees this folder as the home folder.
const std::string FlatpakSteamHome = "/.var/app/com.valvesoftware.Steam";

bool IsNumber(const std::string& Text) {
    // Empty text is not a number.
    return !Text.empty() &&
           std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

struct TLibrary {
    std::string Folder;
    bool Sandboxed = false; // listed by the Flatpak installation
};

// Where a library that Root's libraryfolders.vdf lists is outside the
// sandbox: a folder under the home folder is the sandbox's own one when
// that is there, and the one of the same name otherwise.
std::vector<std::string> SeenFromOutside(const std::string& Library, const std::string& Home,
                                         bool Sandboxed) {
    std::vector<std::string> Folders;
    std::string Sandbox = Home + FlatpakSteamHome;
    // With Home /h, Flatpak lists "/h/Lib": "/h/.var/app/com.valvesoftware.Steam/Lib" comes first,
    // then "/h/Lib". A library outside the home folder, or already in the sandbox, is kept once as
    // written. A candidate that is not there is dropped later, for lacking a steamapps.
    if (Sandboxed && Library.starts_with(Home + "/") && !Library.starts_with(Sandbox + "/"))
        Folders.push_back(Sandbox + Library.substr(Home.size()));
    Folders.push_back(Library);
    return Folders;
}

std::string GameName(const std::string& SteamApps, const std::string& Id) {
    // The manifest is looked for in the same steamapps folder as the compatdata.
    std::string Manifest = SteamApps + "/appmanifest_" + Id + ".acf";
    std::optional<std::string> Text = ReadSmallFile(Manifest, RecordBytes);
    if (!Text)
        return Id;
    std::optional<TVdfNode> Root = ParseVdf(*Text);
    if (!Root) {
        NoteRecordPassedOver(Manifest, "it does not parse as Steam's key-value text");
        return Id;
    }
    const TVdfNode* State = Root->Find("AppState");
    const TVdfNode* Name = State ? State->Find("name") : nullptr;
    // Falls back to the id when the name is missing, is a block or is empty.
    return Name && !Name->IsBlock && !Name->Text.empty() ? Name->Text : Id;
}

} // namespace

std::optional<std::vector<std::string>> LibrariesInVdf(std::string_view Text) {
    std::optional<TVdfNode> Root = ParseVdf(Text);
    if (!Root)
        return std::nullopt;
    std::vector<std::string> Libraries;
    const TVdfNode* Folders = Root->Find("libraryfolders");
    if (!Folders)
        return Libraries;
    for (const TVdfNode& Entry : Folders->Children) {
        // Only numbered children, "0", "1" and so on, are libraries. Any other key is skipped.
        if (!IsNumber(Entry.Key))
            continue;
        // A numbered key may hold the path itself, or a block with a "path" inside.
        const TVdfNode* Path = Entry.IsBlock ? Entry.Find("path") : &Entry;
        if (Path && !Path->IsBlock && !Path->Text.empty())
            Libraries.push_back(Path->Text);
    }
    return Libraries;
}

std::vector<std::string> SteamRoots(const std::string& Home) {
    std::vector<std::string> Roots = {Home + "/.local/share/Steam",
                                      Home + "/.steam/steam",
                                      Home + "/.steam/debian-installation",
                                      Home + FlatpakSteamHome + "/.local/share/Steam",
                                      Home + FlatpakSteamHome + "/data/Steam",
                                      Home + "/snap/steam/common/.local/share/Steam"};
    // XDG_DATA_HOME/Steam goes first when it differs from the default, so XDG_DATA_HOME=/d puts
    // "/d/Steam" at the front.
    if (std::string Data = XdgFolder("XDG_DATA_HOME", Home, "/.local/share") + "/Steam";
        Data != Roots[0])
        Roots.insert(Roots.begin(), Data);
    return Roots;
}

std::vector<TPrefixCandidate> SteamPrefixes(const std::string& Home) {
    std::vector<TLibrary> Libraries;
    for (const std::string& Root : SteamRoots(Home)) {
        // Whether a root belongs to the Flatpak installation follows from where it lies, and its
        // listed libraries inherit that.
        bool Sandboxed = Root.starts_with(Home + FlatpakSteamHome + "/");
        // The root is a library too, added before the ones it lists.
        Libraries.push_back({Root, Sandboxed});
        // Found in any case, so "SteamApps" is accepted as well.
        std::string SteamApps = EntryInAnyCase(Root, "steamapps");
        if (SteamApps.empty())
            continue;
        std::string Vdf = Root + "/" + SteamApps + "/libraryfolders.vdf";
        std::optional<std::string> Text = ReadSmallFile(Vdf, RecordBytes);
        if (!Text)
            continue;
        std::optional<std::vector<std::string>> Listed = LibrariesInVdf(*Text);
        if (!Listed) {
            NoteRecordPassedOver(Vdf, "it does not parse as Steam's key-value text");
            continue;
        }
        for (const std::string& Library : *Listed)
            for (std::string& Folder : SeenFromOutside(Library, Home, Sandboxed))
                Libraries.push_back({std::move(Folder), Sandboxed});
    }
    std::vector<TPrefixCandidate> Found;
    TSeenFolders Seen;
    for (const TLibrary& Library : Libraries) {
        std::string SteamApps = EntryInAnyCase(Library.Folder, "steamapps");
        if (SteamApps.empty())
            continue;
        SteamApps = Library.Folder + "/" + SteamApps;
        std::string CompatData = SteamApps + "/compatdata";
        // The check works on compatdata, so a root such as ~/.steam/steam linked to
        // ~/.local/share/Steam yields its prefixes once. A compatdata that cannot be stat'ed is
        // skipped.
        if (!Seen.First(CompatData))
            continue;
        for (const std::string& Id : FolderEntries(CompatData)) {
            // Only a prefix that is there costs a look at its manifest.
            std::string Prefix = CompatData + "/" + Id + "/pfx";
            // Only existence is checked here. The caller's collector later checks that system.reg
            // is a regular file.
            if (::access((Prefix + "/system.reg").c_str(), F_OK) == 0)
                Found.push_back({GameName(SteamApps, Id), Prefix});
        }
    }
    return Found;
}
