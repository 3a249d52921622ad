// The launchers' own records of their prefixes: one fake home per layout,
// built here, and the readers of the records' formats.
#include "app/linux/PrefixChoice.h"
#include "platform/launchers/linux/LauncherPrefixes.h"
#include "platform/launchers/linux/SteamLibraries.h"
#include "platform/launchers/linux/VdfText.h"
#include "tests/linux/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A system.reg body, made with the "win32" mark, whose key under the plain Software branch holds
// the host's ServerPath; every row with a prefix gets it, so the search counts that prefix as
// holding the host.
const std::string HostKey = RegistryText(
    "[Software\\\\Korvane\\\\OBRX4] 1660365260\n\"ServerPath\"=\"C:\\\\Host\"\n", "win32");

// Every "HOME" in Text, and "ELSEWHERE" (a folder outside the home), made real.
std::string Placed(std::string Text, const std::string& Home, const std::string& Elsewhere) {
    // Each search resumes past the text just put in, so a Value that itself contains the Word is
    // not replaced again: for Text "HOME/a" and Home "/tmp/x", the find is at 0, the text becomes
    // "/tmp/x/a", and the next find starts at 6.
    for (const auto& [Word, Value] : {std::pair<std::string, std::string>{"HOME", Home},
                                      std::pair<std::string, std::string>{"ELSEWHERE", Elsewhere}})
        for (size_t At = Text.find(Word); At != std::string::npos;
             At = Text.find(Word, At + Value.size()))
            Text.replace(At, Word.size(), Value);
    return Text;
}

// Wraps entries in the current libraryfolders layout: a "libraryfolders" root with a
// "contentstatsid" value before the numbered blocks, a value that names no library and must be
// passed over.
std::string LibraryVdf(const std::string& Paths) {
    return "\"libraryfolders\"\n{\n\t\"contentstatsid\"\t\t\"-1\"\n" + Paths + "}\n";
}

// One numbered library block with its "path", an empty "label" and an "apps" block holding app
// 4000, the app whose manifest some rows write; LibrariesInVdf yields only the path.
std::string LibraryEntry(const char* Number, const std::string& Path) {
    return std::string("\t\"") + Number + "\"\n\t{\n\t\t\"path\"\t\t\"" + Path +
           "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"4000\"\t\t\"1\"\n\t\t}\n\t}\n";
}

// A record written before the search; both Path and Text go through Placed, so a record can name
// folders inside the temporary home or outside it.
struct TFile {
    std::string Path; // with HOME and ELSEWHERE
    std::string Text;
};

// One row of the table: the records written, the prefix made with HostKey, and what the search
// must then report; an empty Prefix means nothing may be found and ChoosePrefix must say
// NoneFound.
struct TLayout {
    const char* Case;
    // May be empty: then the prefix folder alone, in a place the search looks by default, must be
    // found.
    std::vector<TFile> Records;
    std::string Prefix; // where system.reg holds the host; empty for none
    const char* Launcher;
    // Comes from a record where one names it, as "Halvora (GOG)" or "Real Office", and otherwise
    // from the folder or the app number, as the rows show.
    const char* Name;
    // Variables set for this row only; their values also pass through Placed, e.g. XDG_CONFIG_HOME
    // as "ELSEWHERE/config".
    std::vector<std::pair<const char*, const char*>> Environment = {};
    const char* Note = nullptr; // a part of what standard error must say
};

const char* const Xdg[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME"};

// WINEPREFIX and both XDG variables are set aside for every test, so ChoosePrefix and the search
// start from HOME alone and the caller's own environment can neither add nor pick a prefix.
class LauncherRecords : public testing::Test {
protected:
    TScopedEnv PrefixEnv{"WINEPREFIX", nullptr};
    TScopedEnv DataEnv{Xdg[0], nullptr};
    TScopedEnv ConfigEnv{Xdg[1], nullptr};
};

TEST_F(LauncherRecords, EachLayoutIsFoundByTheLaunchersName) {
    // The default library's steamapps folder under the data home; the manifest and libraryfolders
    // rows write into it.
    const std::string SteamLib = "HOME/.local/share/Steam/steamapps";
    // An app manifest for app 4000; where it sits next to compatdata/4000 its "name" becomes the
    // prefix's Name, while rows without one expect the bare number, as "7".
    const std::string Manifest =
        "\"AppState\"\n{\n\t\"appid\"\t\t\"4000\"\n\t\"name\"\t\t\"Halvora Suite\"\n}\n";
    // A sandboxed home; in the "as its sandbox sees it" row a library recorded as HOME/Library is
    // expected under this folder, not under the real home.
    const std::string FlatpakSteam = "HOME/.var/app/com.valvesoftware.Steam";
    // Some rows show a rule only through their expected values: a prefix in a pfx subfolder takes
    // the name of the folder above it, "Proton Game", not the record's key "a1"; the last four
    // rows leave nothing findable and check the note each unreadable record leaves.
    const TLayout Layouts[] = {
        {"Lutris, configuration folder",
         {{"HOME/.config/lutris/games/halvora-1712345678.yml",
           "game:\n  exe: HOME/Games/halvora/drive_c/h.exe\n  prefix: HOME/Games/halvora/prefix\n"
           "wine:\n  version: lutris-7\n"}},
         "HOME/Games/halvora/prefix",
         "Lutris",
         "halvora"},
        {"Lutris, data folder, a store install named in its record",
         {{"HOME/.local/share/lutris/games/halvora-gog-1.yml",
           "name: Halvora (GOG)\ngame:\n  prefix: ~/Games/gog/halvora\n"}},
         "HOME/Games/gog/halvora",
         "Lutris",
         "Halvora (GOG)"},
        {"Lutris, XDG_CONFIG_HOME",
         {{"ELSEWHERE/config/lutris/games/h.yml", "game:\n  prefix: ELSEWHERE/p\n"}},
         "ELSEWHERE/p",
         "Lutris",
         "h",
         {{"XDG_CONFIG_HOME", "ELSEWHERE/config"}}},
        {"Lutris Flatpak, configuration folder",
         {{"HOME/.var/app/net.lutris.Lutris/config/lutris/games/h.yml",
           "game:\n  prefix: HOME/Games/h\n"}},
         "HOME/Games/h",
         "Lutris",
         "h"},
        {"Lutris Flatpak, data folder",
         {{"HOME/.var/app/net.lutris.Lutris/data/lutris/games/h.yaml",
           "game:\n  prefix: HOME/Games/h\n"}},
         "HOME/Games/h",
         "Lutris",
         "h"},
        {"Lutris, a prefix straight under ~/Games", {}, "HOME/Games/halvora", "Lutris", "halvora"},
        {"Bottles, a bottle named in its bottle.yml",
         {{"HOME/.local/share/bottles/bottles/Office/bottle.yml", "Name: Office Suite\n"}},
         "HOME/.local/share/bottles/bottles/Office",
         "Bottles",
         "Office Suite"},
        {"Bottles, XDG_DATA_HOME",
         {},
         "ELSEWHERE/data/bottles/bottles/Office",
         "Bottles",
         "Office",
         {{"XDG_DATA_HOME", "ELSEWHERE/data"}}},
        {"Bottles, a relative XDG_DATA_HOME is ignored",
         {},
         "HOME/.local/share/bottles/bottles/Office",
         "Bottles",
         "Office",
         {{"XDG_DATA_HOME", "data"}}},
        {"Bottles, a custom path behind placeholder.yml",
         {{"HOME/.local/share/bottles/bottles/Office/placeholder.yml", "Path: ELSEWHERE/Office\n"},
          {"ELSEWHERE/Office/bottle.yml", "Name: Real Office\n"}},
         "ELSEWHERE/Office",
         "Bottles",
         "Real Office"},
        {"Bottles, custom_bottles_path in data.yml",
         {{"HOME/.local/share/bottles/data.yml", "custom_bottles_path: ELSEWHERE/bottles\n"}},
         "ELSEWHERE/bottles/Office",
         "Bottles",
         "Office"},
        {"Bottles Flatpak",
         {{"HOME/.var/app/com.usebottles.bottles/data/bottles/data.yml", "notes: {}\n"}},
         "HOME/.var/app/com.usebottles.bottles/data/bottles/bottles/Office",
         "Bottles",
         "Office"},
        {"Heroic, a game's winePrefix",
         {{"HOME/.config/heroic/GamesConfig/Halvora.json",
           R"({"Halvora": {"winePrefix": "ELSEWHERE/Halvora", "wineVersion": {"type": "wine"}},
               "version": "v0"})"}},
         "ELSEWHERE/Halvora",
         "Heroic",
         "Halvora"},
        {"Heroic Flatpak, a Proton prefix",
         {{"HOME/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/a1.json",
           R"({"a1": {"winePrefix": "ELSEWHERE/Proton Game", "wineVersion": {"type": "proton"}}})"}},
         "ELSEWHERE/Proton Game/pfx",
         "Heroic",
         "Proton Game"},
        {"Heroic, default prefix", {}, "HOME/Games/Heroic/Prefixes/Halvora", "Heroic", "Halvora"},
        {"Heroic, older default prefix",
         {},
         "HOME/Games/Heroic/Prefixes/default/Halvora",
         "Heroic",
         "Halvora"},
        {"Heroic, default Proton prefix",
         {},
         "HOME/Games/Heroic/Prefixes/Halvora/pfx",
         "Heroic",
         "Halvora"},
        {"Steam, ~/.local/share/Steam, named by its manifest",
         {{SteamLib + "/appmanifest_4000.acf", Manifest}},
         SteamLib + "/compatdata/4000/pfx",
         "Steam",
         "Halvora Suite"},
        {"Steam, XDG_DATA_HOME",
         {},
         "ELSEWHERE/Steam/steamapps/compatdata/7/pfx",
         "Steam",
         "7",
         {{"XDG_DATA_HOME", "ELSEWHERE"}}},
        {"Steam, ~/.steam/steam", {}, "HOME/.steam/steam/steamapps/compatdata/7/pfx", "Steam", "7"},
        {"Steam, Debian's ~/.steam/debian-installation",
         {},
         "HOME/.steam/debian-installation/steamapps/compatdata/7/pfx",
         "Steam",
         "7"},
        {"Steam Flatpak",
         {},
         FlatpakSteam + "/.local/share/Steam/steamapps/compatdata/7/pfx",
         "Steam",
         "7"},
        {"Steam Flatpak, older builds",
         {},
         FlatpakSteam + "/data/Steam/steamapps/compatdata/7/pfx",
         "Steam",
         "7"},
        {"Steam Snap",
         {},
         "HOME/snap/steam/common/.local/share/Steam/steamapps/compatdata/7/pfx",
         "Steam",
         "7"},
        {"Steam, SteamApps in another letter case",
         {},
         "HOME/.local/share/Steam/SteamApps/compatdata/7/pfx",
         "Steam",
         "7"},
        {"Steam, a library in the current libraryfolders.vdf",
         {{SteamLib + "/libraryfolders.vdf",
           LibraryVdf(LibraryEntry("0", "HOME/.local/share/Steam") +
                      LibraryEntry("1", "ELSEWHERE/Lib"))},
          {"ELSEWHERE/Lib/steamapps/appmanifest_4000.acf", Manifest}},
         "ELSEWHERE/Lib/steamapps/compatdata/4000/pfx",
         "Steam",
         "Halvora Suite"},
        {"Steam, a library in the libraryfolders.vdf from before mid-2021",
         {{SteamLib + "/libraryfolders.vdf",
           "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1600000000\"\n"
           "\t\"ContentStatsID\"\t\t\"-1\"\n\t\"1\"\t\t\"ELSEWHERE/Old Lib\"\n}\n"}},
         "ELSEWHERE/Old Lib/steamapps/compatdata/7/pfx",
         "Steam",
         "7"},
        {"Steam, a library listed twice and under two roots",
         {{SteamLib + "/libraryfolders.vdf",
           LibraryVdf(LibraryEntry("1", "ELSEWHERE/Lib") + LibraryEntry("2", "ELSEWHERE/Lib"))},
          {"HOME/.steam/steam/steamapps/libraryfolders.vdf",
           LibraryVdf(LibraryEntry("1", "ELSEWHERE/Lib/"))}},
         "ELSEWHERE/Lib/steamapps/compatdata/7/pfx",
         "Steam",
         "7"},
        {"Steam Flatpak, a library path as its sandbox sees it",
         {{FlatpakSteam + "/.local/share/Steam/steamapps/libraryfolders.vdf",
           LibraryVdf(LibraryEntry("0", "HOME/.local/share/Steam") +
                      LibraryEntry("1", "HOME/Library"))}},
         FlatpakSteam + "/Library/steamapps/compatdata/7/pfx",
         "Steam",
         "7"},
        {"umu-launcher", {}, "HOME/Games/umu/umu-4000", "umu", "umu-4000"},
        {"umu-launcher, a Proton prefix", {}, "HOME/Games/umu/umu-4000/pfx", "umu", "umu-4000"},
        {"Faugus, ~/Faugus/TITLE", {}, "HOME/Faugus/halvora", "Faugus", "halvora"},
        {"Faugus, games.json",
         {{"HOME/.local/share/faugus-launcher/games.json",
           R"([{"title": "Halvora", "prefix": "ELSEWHERE/faugus/halvora", "path": "h.exe"}])"}},
         "ELSEWHERE/faugus/halvora",
         "Faugus",
         "Halvora"},
        {"Phoenicis", {}, "HOME/.Phoenicis/containers/wineprefix/Halvora", "Phoenicis", "Halvora"},
        {"PlayOnLinux", {}, "HOME/.PlayOnLinux/wineprefix/Halvora5", "PlayOnLinux", "Halvora5"},
        {"CrossOver", {}, "HOME/.cxoffice/Tools", "CrossOver", "Tools"},
        {"~/.wine", {}, "HOME/.wine", "Wine", ".wine"},
        {"an unparsable YAML record",
         {{"HOME/.config/lutris/games/bad.yml", "game: [prefix: HOME/Games/bad\n"}},
         "",
         "",
         "",
         {},
         "lutris/games/bad.yml: it does not parse as YAML"},
        {"an unparsable JSON record",
         {{"HOME/.config/heroic/GamesConfig/bad.json", "{\"a\": {\"winePrefix\": "}},
         "",
         "",
         "",
         {},
         "GamesConfig/bad.json: it does not parse as JSON"},
        {"an unparsable libraryfolders.vdf",
         {{SteamLib + "/libraryfolders.vdf", "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n"}},
         "",
         "",
         "",
         {},
         "steamapps/libraryfolders.vdf: it does not parse"},
        {"a record naming a missing folder",
         {{"HOME/.config/lutris/games/gone.yml", "game:\n  prefix: ELSEWHERE/gone\n"},
          {"HOME/.local/share/bottles/bottles/Gone/placeholder.yml", "Path: ELSEWHERE/gone\n"},
          {SteamLib + "/libraryfolders.vdf", LibraryVdf(LibraryEntry("1", "ELSEWHERE/gone"))}},
         "",
         "",
         ""},
    };
    // Each row gets its own temporary home and outside folder, so nothing written for one layout
    // is seen by the next.
    for (const TLayout& Layout : Layouts) {
        SCOPED_TRACE(Layout.Case);
        TTempDir HomeDir, ElsewhereDir;
        std::string Home = HomeDir.GetPath().string(), Elsewhere = ElsewhereDir.GetPath().string();
        auto Real = [&](const std::string& Text) { return Placed(Text, Home, Elsewhere); };
        // LauncherPrefixes is handed the home directly, while ChoosePrefix finds it only through
        // this variable.
        TScopedEnv HomeEnv("HOME", Home);
        // Held through pointers in a vector declared after HomeEnv, so each lives to the end of
        // the row and is undone before HOME is.
        std::vector<std::unique_ptr<TScopedEnv>> Environment;
        for (const auto& [Name, Value] : Layout.Environment)
            Environment.push_back(std::make_unique<TScopedEnv>(Name, Real(Value)));
        for (const TFile& Record : Layout.Records) {
            // Parents are made first since WriteBytes is given only the file's path.
            std::filesystem::create_directories(
                std::filesystem::path(Real(Record.Path)).parent_path());
            WriteBytes(Real(Record.Path), Real(Record.Text));
        }
        // Rows whose record lies inside the prefix folder have already made it; create_directories
        // leaves an existing folder as it is.
        if (!Layout.Prefix.empty()) {
            std::filesystem::create_directories(Real(Layout.Prefix));
            // Rows without a prefix get no registry anywhere, so any entry found for them would be
            // wrong.
            WriteBytes(Real(Layout.Prefix) + "/system.reg", HostKey);
        }
        // Captured across both calls, so notes from the search and from the choice are checked
        // alike.
        testing::internal::CaptureStderr();
        std::vector<TLauncherPrefix> Found = LauncherPrefixes(Home);
        // With no path given and WINEPREFIX unset, the choice runs the same search from HOME.
        TPrefixChoice Choice = ChoosePrefix(std::nullopt);
        std::string Said = testing::internal::GetCapturedStderr();
        // Matched as a part only, since the folders in front of it differ on every run.
        if (Layout.Note) {
            EXPECT_NE(Said.find(Layout.Note), std::string::npos) << Said;
        }
        // Every line after the program's name, a note's as any other's.
        std::istringstream Lines(Said);
        // An empty capture gives no lines and passes; a note counts as a line like any other.
        for (std::string Line; std::getline(Lines, Line);)
            EXPECT_TRUE(Line.starts_with("flprotocol: ")) << Line;
        // Rows without a prefix stop here: nothing found, and the choice NoneFound.
        if (Layout.Prefix.empty()) {
            EXPECT_TRUE(Found.empty());
            EXPECT_EQ(Choice.Kind, TPrefixChoice::NoneFound);
            continue;
        }
        // Stops the row before Found[0] is read from an empty list; a single entry also shows, in
        // the row with a library listed twice and under two roots, that a folder reached more than
        // once is reported once.
        ASSERT_EQ(Found.size(), 1u);
        EXPECT_EQ(Found[0].Launcher, Layout.Launcher);
        EXPECT_EQ(Found[0].Name, Layout.Name);
        // Compared after placing, so "~/Games/gog/halvora" in a record must come out as the
        // absolute folder under the temporary home.
        EXPECT_EQ(Found[0].Path, Real(Layout.Prefix));
        EXPECT_EQ(Choice.Kind, TPrefixChoice::Chosen);
        EXPECT_EQ(Choice.Path, Real(Layout.Prefix));
    }
}

TEST_F(LauncherRecords, ARecordedPrefixKeepsItsRecordsNameWhereverElseItIsMet) {
    TTempDir HomeDir;
    std::string Home = HomeDir.GetPath().string();
    std::filesystem::create_directories(Home + "/.config/lutris/games");
    // The record names Games/halvora "Halvora", a folder the plain scan of ~/Games would name
    // "halvora"; the entry must keep the record's name and come once.
    WriteBytes(Home + "/.config/lutris/games/h-1.yml",
               "name: Halvora\ngame:\n  prefix: " + Home + "/Games/halvora\n");
    std::filesystem::create_directories(Home + "/Games/halvora");
    WriteBytes(Home + "/Games/halvora/system.reg", HostKey);
    // The .cxoffice folder itself holds a system.reg as well as its Tools subfolder, yet only
    // Tools is expected, so the folder holding the others is not taken as a prefix.
    std::filesystem::create_directories(Home + "/.cxoffice");
    WriteBytes(Home + "/.cxoffice/system.reg", HostKey);
    std::filesystem::create_directories(Home + "/.cxoffice/Tools");
    WriteBytes(Home + "/.cxoffice/Tools/system.reg", HostKey);
    std::vector<TLauncherPrefix> Found = LauncherPrefixes(Home);
    // In the search's order: the recorded prefix before the .cxoffice one.
    ASSERT_EQ(Found.size(), 2u);
    EXPECT_EQ(Found[0].Name, "Halvora");
    EXPECT_EQ(Found[1].Launcher, "CrossOver");
}

TEST(VdfText, ParsesSteamsKeyValueText) {
    struct TCase {
        const char* Text;
        bool Parses;
        const char* Path; // "a" then "b" looked up, when it parses
    };
    for (const TCase& Case : {
             TCase{"\"a\" { \"b\" \"x\" }", true, "x"},
             TCase{"a { b x }", true, "x"},
             TCase{"\"A\"\n{\n\t\"B\"\t\"x\" [$LINUX]\n}\n", true, "x"},
             TCase{"// comment\n\"a\" // here too\n{ \"b\" \"q\\\"\\\\\\n\" }", true, "q\"\\\n"},
             TCase{"\"a\" { \"b\" \"C:\\Games\" }", true, "C:\\Games"},
             TCase{"\"a\" { \"c\" { } \"b\" \"\" }", true, ""},
             TCase{"", true, nullptr},
             TCase{"\"a\" { \"b\" \"x\"", false, nullptr},
             TCase{"\"a\" { \"b\" \"x }", false, nullptr},
             TCase{"\"a\" } ", false, nullptr},
             TCase{"\"a\" { \"b\" }", false, nullptr},
             TCase{"\"a\"", false, nullptr},
         }) {
        // The failing texts leave a block, a string or a key's value unfinished, or close a block
        // never opened.
        SCOPED_TRACE(Case.Text);
        std::optional<TVdfNode> Root = ParseVdf(Case.Text);
        ASSERT_EQ(Root.has_value(), Case.Parses);
        // Empty text parses but has no "a", so only its parsing is checked.
        if (!Case.Path)
            continue;
        const TVdfNode* A = Root->Find("a");
        // Find gives null for an absent key; IsBlock tells a block from a plain value, so a block
        // where a value is wanted fails here.
        ASSERT_TRUE(A && A->IsBlock);
        const TVdfNode* B = A->Find("b");
        ASSERT_TRUE(B && !B->IsBlock);
        EXPECT_EQ(B->Text, Case.Path);
    }
    // A hundred thousand opening braces, bare or after a key, must come back as a failure.
    EXPECT_FALSE(ParseVdf(std::string(100000, '{')));
    EXPECT_FALSE(ParseVdf("\"a\"" + std::string(100000, '{')));
}

TEST(VdfText, ListsTheLibrariesInBothFormats) {
    struct TCase {
        std::string Text;
        std::vector<std::string> Libraries;
    };
    // The current layout yields each entry's "path"; the older one, a "LibraryFolders" root of
    // plain values, yields the numbered values and skips the named ones; a root of any other name
    // yields an empty list, still a value, unlike a parse failure.
    for (const TCase& Case : {
             TCase{LibraryVdf(LibraryEntry("0", "/s") + LibraryEntry("1", "/m/Lib")),
                   {"/s", "/m/Lib"}},
             TCase{"\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1\"\n"
                   "\t\"ContentStatsID\"\t\"-2\"\n\t\"1\"\t\"/m/Old\"\n\t\"2\"\t\"/n\"\n}\n",
                   {"/m/Old", "/n"}},
             TCase{"\"other\" { \"1\" \"/x\" }", {}},
         }) {
        SCOPED_TRACE(Case.Text);
        std::optional<std::vector<std::string>> Libraries = LibrariesInVdf(Case.Text);
        // Checked first so the list is never read from an empty optional.
        ASSERT_TRUE(Libraries);
        EXPECT_EQ(*Libraries, Case.Libraries);
    }
}

} // namespace
