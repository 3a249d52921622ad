/*
 * Checks how Windows paths become host paths in a Wine prefix: the prefix taken from WINEPREFIX,
 * or else from HOME or the password entry, drive letters followed through dosdevices with names
 * matched regardless of case, spellings Windows normalises, names converted from the ANSI code
 * page, and which paths count as absolute. The locale-to-code-page rule is checked too, along with
 * what the conversions put in place of characters a page lacks. Tests that need files build a
 * TTempPrefix, which points WINEPREFIX at a fresh folder; TScopedEnv and TScopedCodePage put back
 * what they change.
 */
#include "platform/profile/IniFiles.h"
#include "platform/text/WindowsPath.h"
#include "platform/wine/linux/WinePrefix.h"
#include "tests/linux/ScopedCodePage.h"
#include "tests/linux/TestSupport.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

TEST(WinePrefix, EnvironmentIsReadAsWineReadsIt) {
    const passwd* Entry = getpwuid(getuid());
    ASSERT_NE(Entry, nullptr);
    std::string PasswdHome = Entry->pw_dir;
    struct TCase {
        const char* Prefix; // null: unset
        const char* Home;   // null: unset
        std::string Path;   // empty: refused
    };
    for (const TCase& Case : {
             // Trailing slashes are dropped but "/" stays; an empty, relative or tilde value is
             // refused, and no tilde is expanded.
             TCase{"/opt/prefix", "/home/user", "/opt/prefix"},
             TCase{"/opt/prefix//", "/home/user", "/opt/prefix"},
             TCase{"/", "/home/user", "/"},
             TCase{nullptr, "/home/user", "/home/user/.wine"},
             TCase{nullptr, "/home/user/", "/home/user/.wine"},
             TCase{nullptr, nullptr, PasswdHome + "/.wine"},
             TCase{"Games/halvora", "/home/user", ""},
             TCase{"", "/home/user", ""},
             TCase{"~/.wine", "/home/user", ""},
             TCase{"./prefix", "/home/user", ""},
         }) {
        std::string Label = std::string(Case.Prefix ? Case.Prefix : "(unset)") + " " +
                            (Case.Home ? Case.Home : "(unset)");
        TScopedEnv Prefix("WINEPREFIX", Case.Prefix);
        TScopedEnv Home("HOME", Case.Home);
        TPrefixSetting Setting = PrefixFromEnvironment();
        EXPECT_EQ(Setting.Path, Case.Path) << Label;
        // FromVariable follows whether WINEPREFIX is set, even when its value is refused.
        EXPECT_EQ(Setting.FromVariable, Case.Prefix != nullptr) << Label;
        EXPECT_EQ(WinePrefixPath(), Case.Path) << Label;
        // Every refused case sets WINEPREFIX, so Case.Prefix is not null here.
        if (Case.Path.empty())
            EXPECT_EQ(Setting.Error, "The Wine prefix \"" + std::string(Case.Prefix) +
                                         "\" given in WINEPREFIX is not an absolute path.")
                << Label;
        else
            EXPECT_EQ(Setting.Error, "") << Label;
    }
}

TEST(WinePrefix, ChosenPrefixWinsOverTheEnvironmentUntilCleared) {
    TScopedEnv Prefix("WINEPREFIX", "/opt/prefix");
    // The chosen path loses its trailing slash; an empty one clears the choice, which also keeps
    // it from reaching later tests.
    SetWinePrefixPath("/srv/chosen/");
    EXPECT_EQ(WinePrefixPath(), "/srv/chosen");
    SetWinePrefixPath("");
    EXPECT_EQ(WinePrefixPath(), "/opt/prefix");
}

TEST(WinePath, DriveLetterGoesThroughDosdevicesWithoutRegardToCase) {
    TTempPrefix Prefix;
    std::filesystem::create_directories(Prefix.DriveC() + "/Program Files/Korvane");
    WriteBytes(Prefix.DriveC() + "/Program Files/Korvane/Parmolet.ini",
               "[System]\r\nCD_Version=5\r\n");
    // The expected path goes through dosdevices/c:, not straight to drive_c, and keeps each name's
    // case as it is on disk.
    std::string Expected = Prefix.GetDir().File("dosdevices/c:/Program Files/Korvane/Parmolet.ini");
    EXPECT_EQ(ResolveWindowsPath("C:\\Program Files\\Korvane\\Parmolet.ini"), Expected);
    EXPECT_EQ(ResolveWindowsPath("c:/PROGRAM FILES//korvane\\\\PARMOLET.INI"), Expected);
    // Traced: "." is dropped, "x\.." cancels, the next ".." goes up to C:\, and the one after that
    // stays at the root, leaving C:\Program Files\Korvane\Parmolet.ini.
    EXPECT_EQ(ResolveWindowsPath("C:\\Program Files\\.\\x\\..\\..\\..\\Program Files\\Korvane\\"
                                 "Parmolet.ini"),
              Expected);
    TIniFile Ini("C:\\PROGRAM FILES\\KORVANE\\\\parmolet.ini");
    EXPECT_EQ(Ini.ReadString("System", "CD_Version", "4"), "5");
}

TEST(WinePath, SpellingsThatWindowsNormalise) {
    TTempPrefix Prefix;
    std::filesystem::create_directories(Prefix.DriveC() + "/Halvora");
    WriteBytes(Prefix.DriveC() + "/Halvora/Parmolet.ini", "[System]\r\nCD_Version=5\r\n");
    std::string Expected = Prefix.GetDir().File("dosdevices/c:/Halvora/Parmolet.ini");
    for (const char* Path :
         {"C:\\Halvora.\\Parmolet.ini", "C:\\Halvora..\\Parmolet.ini", "C:\\Halvora\\Parmolet.ini.",
          "C:\\Halvora\\Parmolet.ini. .", "\\\\?\\C:\\Halvora\\Parmolet.ini",
          "\\\\.\\c:\\Halvora\\Parmolet.ini", "//?/C:/Halvora./x/../Parmolet.ini",
          "C:\\...\\Halvora\\Parmolet.ini", "C:\\Halvora\\x\\...\\Parmolet.ini"}) {
        EXPECT_EQ(ResolveWindowsPath(Path), Expected) << Path;
        EXPECT_EQ(TIniFile(Path).ReadString("System", "CD_Version", "4"), "5") << Path;
    }
    // Spaces end only the last name; a folder keeps them.
    EXPECT_EQ(ResolveWindowsPath("C:\\Halvora \\Parmolet.ini"),
              Prefix.GetDir().File("dosdevices/c:/Halvora /Parmolet.ini"));
    EXPECT_EQ(ResolveWindowsPath("\\\\?\\UNC\\server\\share\\x.ini"), std::nullopt);
    EXPECT_EQ(ResolveWindowsPath("\\\\.\\pipe\\x"), std::nullopt);
    EXPECT_EQ(ResolveWindowsPath("\\\\?\\C:\\..\\Halvora\\Parmolet.ini"), std::nullopt);
}

TEST(WinePath, MissingComponentKeepsItsNameAndNewFileTakesTheGivenName) {
    TTempPrefix Prefix;
    std::filesystem::create_directories(Prefix.DriveC() + "/Host");
    // Host takes the case found on disk; Missing, which is not there, keeps the case it was given.
    EXPECT_EQ(ResolveWindowsPath("C:\\host\\Missing\\a.ini"),
              Prefix.GetDir().File("dosdevices/c:/Host/Missing/a.ini"));
    TIniFile("C:\\HOST\\New.ini").WriteString("S", "k", "v");
    EXPECT_EQ(ReadBytes(Prefix.DriveC() + "/Host/New.ini"), "[S]\r\nk=v\r\n");
    // Writing into a folder that does not exist throws EIniFileException.
    EXPECT_THROW(TIniFile("C:\\Host\\Missing\\a.ini").WriteString("S", "k", "v"),
                 EIniFileException);
    // The prefix has no d: link in dosdevices, so the read gives the default.
    EXPECT_EQ(TIniFile("D:\\Host\\a.ini").ReadString("S", "k", "none"), "none");
}

TEST(WinePath, NamesGoFromTheAnsiCodePageToUtf8) {
    TTempPrefix Prefix;
    // With page 1251 in force, the three ANSI bytes must turn into the UTF-8 name of the folder
    // made above.
    TScopedCodePage Page(1251);
    std::filesystem::create_directories(Prefix.DriveC() + "/\xD0\x9F\xD1\x80\xD0\xBE");
    EXPECT_EQ(ResolveWindowsPath("C:\\\xEF\xF0\xEE"),
              Prefix.GetDir().File("dosdevices/c:/\xD0\x9F\xD1\x80\xD0\xBE"));
}

TEST(WinePath, DoubleByteCharacterEndingInABackslashByteIsNoSeparator) {
    TTempPrefix Prefix;
    TScopedCodePage Page(932);
    // 0x83 0x5C is the Shift-JIS katakana so, whose second byte is '\\'.
    std::filesystem::create_directories(Prefix.DriveC() + "/\xE3\x82\xBD");
    // The 0x5C byte belongs to the character before it, so the path holds one folder name with no
    // break inside it.
    EXPECT_EQ(ResolveWindowsPath("C:\\\x83\x5C\\a.ini"),
              Prefix.GetDir().File("dosdevices/c:/\xE3\x82\xBD/a.ini"));
}

TEST(WinePath, LocalUncAndRelativePaths) {
    // A path from the root with no drive maps to the host root as written.
    EXPECT_EQ(ResolveWindowsPath("\\tmp\\x.ini"), "/tmp/x.ini");
    EXPECT_EQ(ResolveWindowsPath("\\\\server\\share\\x.ini"), std::nullopt);
    EXPECT_EQ(ResolveWindowsPath(""), std::nullopt);
    // Never the current folder.
    EXPECT_EQ(ResolveWindowsPath("Host\\Parmolet.ini"), std::nullopt);
    EXPECT_EQ(ResolveWindowsPath("..\\Parmolet.ini"), std::nullopt);
}

// Only a path that names the same file from any current folder and drive.
TEST(WinePath, AbsoluteWindowsPaths) {
    for (auto [Path, Absolute] :
         {std::pair{"C:\\Host", true}, std::pair{"c:/Host", true}, std::pair{"Z:\\", true},
          std::pair{"\\\\?\\C:\\Host", true}, std::pair{"\\\\.\\D:\\x", true},
          std::pair{"\\\\server\\share", true}, std::pair{"//server/share", true},
          std::pair{"\\tmp\\Host", false}, std::pair{"/tmp/Host", false}, std::pair{"Host", false},
          std::pair{"C:Host", false}, std::pair{"C:", false}, std::pair{"\\\\", false},
          std::pair{"\\\\\\x", false}, std::pair{"", false}, std::pair{"1:\\Host", false}})
        EXPECT_EQ(IsAbsoluteWindowsPath(Path), Absolute) << Path;
}

TEST(CodePageRule, LocaleGivesWinesAnsiCodePage) {
    struct TCase {
        const char* Locale;
        int Page;
    };
    // A locale with or without a codeset gives a page, and C gives 1252.
    for (TCase Case : {TCase{"en_US.UTF-8", 1252}, TCase{"C", 1252}, TCase{"ru_RU.UTF-8", 1251},
                       TCase{"ja_JP.UTF-8", 932}, TCase{"zh_CN.UTF-8", 936},
                       TCase{"zh_TW.UTF-8", 950}, TCase{"ko_KR.UTF-8", 949}, TCase{"pl_PL", 1250},
                       TCase{"sr_RS@latin", 1250}, TCase{"de_DE", 1252}})
        EXPECT_EQ(AnsiCodePageForLocale(Case.Locale), Case.Page) << Case.Locale;
}

TEST(CodePageRule, ConversionsReplaceWhatHasNoForm) {
    TScopedCodePage Page(1252);
    // Page 1252 has U+00E9 at 0xE9 and U+20AC at 0x80; U+4E2D gives one '?' and U+1F600, a
    // surrogate pair, gives two.
    EXPECT_EQ(Utf16ToAnsi(u"\u00e9\u20ac\u4e2d\U0001F600"), "\xE9\x80???");
    // 0x81 has no character in page 1252 yet comes through as U+0081, and the round trip below
    // keeps 0x81 and 0x8D.
    EXPECT_EQ(AnsiToUtf8("\xE9\x80\x81"), "\xC3\xA9\xE2\x82\xAC\xC2\x81");
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8("\x81\x8D")), "\x81\x8D");
    // Set directly, this page stays until Page's destructor puts back the one in force before the
    // test.
    SetAnsiCodePage(932);
    // Page 932 reads 0x93 0xFA and 0x96 0x7B as two double-byte characters; below, U+00E9 becomes
    // e and U+0E01 becomes '?'.
    EXPECT_EQ(AnsiToUtf16("\x93\xFA\x96\x7B"), u"\u65e5\u672c");
    // Wine writes a best-fit form where it has one.
    EXPECT_EQ(Utf16ToAnsi(u"\u65e5\u00e9\u0e01"), "\x93\xFA"
                                                  "e?");
}

} // namespace
