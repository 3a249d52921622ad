/*
 * Tests how TRegistry reads string values from the registry text file at Prefix.SystemReg(), and
 * tests TRegistryFile, the parser under it. Each TRegistry test writes a file into a temporary
 * prefix, opens a key by path and reads a value. The checks cover the quoted, str: and hex forms,
 * ANSI results under a scoped code page, and exceptions for non-string types. They also cover
 * case-blind names, the Wow6432Node view of a 64-bit prefix, link keys, access rights and how a
 * held-open file is read. The TRegistryFile tests build texts that cut lines at the read buffer's
 * edge or use unusual headers. They require the filtered key scan to give the same answer as
 * TKeyScan::Plain, which reads every line.
 */
#include "platform/registry/Registry.h"
#include "platform/files/linux/ByteSource.h"
#include "platform/registry/linux/MachineRegistry.h"
#include "platform/registry/linux/RegistryFile.h"
#include "platform/text/CodePage.h"
#include "tests/linux/ScopedCodePage.h"
#include "tests/linux/TestSupport.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Body as a registry file text tagged win32. Win64 below tags it win64, which makes TRegistry look
// in the Wow6432Node view (see Win64PrefixShowsTheWow6432NodeView).
std::string Win32(const std::string& Body) {
    return RegistryText(Body, "win32");
}
std::string Win64(const std::string& Body) {
    return RegistryText(Body, "win64");
}

// ASCII text as the comma-separated UTF-16LE bytes of a hex value.
std::string Utf16Hex(const std::string& Text) {
    std::string Hex;
    for (char C : Text) {
        char Byte[8];
        // Each character adds its byte and a zero byte as "xx,00,", so "AB" gives "41,00,42,00,"
        // before the last comma is dropped.
        std::snprintf(Byte, sizeof Byte, "%02x,00,", static_cast<unsigned char>(C));
        Hex += Byte;
    }
    // Drops the trailing comma. This needs non-empty Text, since pop_back on an empty string is
    // undefined.
    Hex.pop_back();
    return Hex;
}

// One string case. Data is the value's text as it stands in the file after the name and '='.
// Expected is ReadString's result in code page 1252. AsHeld is ReadStringAsHeld's UTF-8 result
// where it differs from Expected.
struct TValueCase {
    const char* Name;
    std::string Data; // what follows "ServerPath"=
    std::string Expected;
    std::string AsHeld; // ReadStringAsHeld's UTF-8 (the same as Expected where empty)
    // AsHeld defaults to empty, meaning "same as Expected". A case therefore cannot expect an
    // empty AsHeld alongside a non-empty Expected.
    TValueCase(const char* AName, std::string AData, std::string AExpected,
               std::string AAsHeld = "")
        : Name(AName), Data(std::move(AData)), Expected(std::move(AExpected)),
          AsHeld(std::move(AAsHeld)) {}
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TValueCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class RegistryString : public testing::TestWithParam<TValueCase> {};

// Code page 1252 stays in force for the whole test, so ReadString's ANSI bytes are in that page. A
// character the page lacks comes back as '?' (NoAnsiForm, SurrogatePairIsTwoCharacters), while
// ReadStringAsHeld keeps it in UTF-8.
TEST_P(RegistryString, ReadsTheValueInAnsiAndAsHeld) {
    TScopedCodePage Page(1252);
    TTempPrefix Prefix;
    // The header line carries a number after the bracket and is followed by a "#time=" line. The
    // reader must pass over both to reach the value.
    WriteBytes(Prefix.SystemReg(), Win32("[Software\\\\Korvane\\\\OBRX4] 1660365260\n#time=1d8\n"
                                         "\"ServerPath\"=" +
                                         GetParam().Data + "\n"));
    TRegistry Registry;
    // The path may start with a backslash. RegistryError opens the same key without one.
    ASSERT_TRUE(Registry.OpenKey("\\Software\\Korvane\\OBRX4", false));
    EXPECT_EQ(Registry.ReadString("ServerPath"), GetParam().Expected);
    const std::string& AsHeld = GetParam().AsHeld;
    EXPECT_EQ(Registry.ReadStringAsHeld("ServerPath"),
              AsHeld.empty() ? GetParam().Expected : AsHeld);
}

// The escapes follow these rules. \x takes up to four hex digits, so "\x00e9a" is one character
// and then 'a'. \x with no digit, and an unknown escape such as \q, give the letter. Octal \101 is
// one character, and the text after \0 is dropped ("aA"). str(2) text is kept unexpanded. hex(1)
// and hex(2) data are UTF-16LE. Their trailing NUL is optional, a byte may be one digit, and a
// backslash continues the run onto an indented line. Any isspace blank may come after '=', and
// these blanks are also skipped inside a hex run.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryString,
    testing::Values(
        TValueCase{"Plain", "\"C:\\\\Program Files\\\\Halvora\"", "C:\\Program Files\\Halvora"},
        TValueCase{"StrPrefix", "str:\"C:\\\\Host\"", "C:\\Host"},
        TValueCase{"ExpandKeptUnexpanded", "str(2):\"%ProgramFiles%\\\\Host\"",
                   "%ProgramFiles%\\Host"},
        TValueCase{"Quote", "\"a\\\"b\"", "a\"b"},
        TValueCase{"HexEscape", "\"caf\\x00e9a\"",
                   "caf\xE9"
                   "a",
                   "caf\xC3\xA9"
                   "a"},
        TValueCase{"ShortHexEscape", "\"\\xe9!\"", "\xE9!", "\xC3\xA9!"},
        TValueCase{"Octal", "\"a\\101\\0b\"", "aA"},
        TValueCase{"ControlEscapes", "\"\\t\\e\\q\"", "\t\x1Bq"},
        TValueCase{"SurrogatePairIsTwoCharacters", "\"\\xd83d\\xde00.\"", "??.",
                   "\xF0\x9F\x98\x80."},
        TValueCase{"MalformedUtf8IsDropped",
                   "\"a\xE9"
                   "b\xED\xA0\x80\"",
                   "ab?", "ab\xEF\xBF\xBD"},
        TValueCase{"NoAnsiForm", "\"\\x4e2d\"", "?", "\xE4\xB8\xAD"},
        TValueCase{"RawUtf8", "\"C:\\\\H\xC3\xA9te\"", "C:\\H\xE9te", "C:\\H\xC3\xA9te"},
        TValueCase{"Empty", "\"\"", ""},
        TValueCase{"HexTypeOneIsAString", "hex(1):41,00,42,00,00,00", "AB"},
        TValueCase{"ExpandAsHexOverLines", "hex(2):43,00,3a,00,\\\n  5c,00,48,00,00,00", "C:\\H"},
        TValueCase{"HexStringWithoutNul", "hex(1):41,00,42,00", "AB"},
        TValueCase{"HexBytesOfOneDigit", "hex(1):41,0,42,0,0,0", "AB"},
        TValueCase{"HexEscapeWithoutDigitIsTheLetter", "\"a\\xg\"", "axg"},
        TValueCase{"BlanksAfterEquals", " \t\"C:\\\\Host\"", "C:\\Host"},
        TValueCase{"ControlBlanksAfterEquals", "\f\v\r\"C:\\\\Host\"", "C:\\Host"},
        TValueCase{"ControlBlanksInAHexRun", "hex(1):41,\f00,\\\n\v\r42,00\r", "AB"}),
    [](const testing::TestParamInfo<TValueCase>& Info) { return Info.param.Name; });

// One failing case: the value's data text after '=', and the exact message of the
// ERegistryException that ReadString must throw.
struct TErrorCase {
    const char* Name;
    std::string Data;
    std::string Message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TErrorCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class RegistryError : public testing::TestWithParam<TErrorCase> {};

// ReadString must throw for these forms, not return. A form that is not a string type gives
// "Invalid data type", and so does one that is not recognised at all ("zzz"). A string form whose
// text cannot be parsed gives "Failed to get data". In both messages the value is named in quotes.
TEST_P(RegistryError, RaisesNamingTheValue) {
    TTempPrefix Prefix;
    WriteBytes(Prefix.SystemReg(),
               Win32("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=" + GetParam().Data + "\n"));
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("Software\\Korvane\\OBRX4", false));
    try {
        Registry.ReadString("ServerPath");
        FAIL() << "no exception";
    } catch (const ERegistryException& E) {
        EXPECT_EQ(E.GetMessage(), GetParam().Message);
        EXPECT_EQ(E.GetClassName(), "ERegistryException");
    }
}

// str(7), str(4), hex(b), dword: and plain hex: are all types other than the two string types that
// ReadString accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryError,
    testing::Values(
        TErrorCase{"Dword", "dword:0000000a", "Invalid data type for 'ServerPath'"},
        TErrorCase{"Binary", "hex:01,02", "Invalid data type for 'ServerPath'"},
        TErrorCase{"MultiString", "str(7):\"a\\0b\\0\"", "Invalid data type for 'ServerPath'"},
        TErrorCase{"OtherHexType", "hex(b):01,00,00,00,00,00,00,00",
                   "Invalid data type for 'ServerPath'"},
        TErrorCase{"UnterminatedString", "\"C:\\\\Host", "Failed to get data for 'ServerPath'"},
        TErrorCase{"EscapeAtTheEnd", "\"a\\", "Failed to get data for 'ServerPath'"},
        TErrorCase{"UnknownForm", "zzz", "Invalid data type for 'ServerPath'"},
        TErrorCase{"OtherStringType", "str(4):\"a\"", "Invalid data type for 'ServerPath'"},
        TErrorCase{"BrokenHexRun", "hex(1):4g,00", "Failed to get data for 'ServerPath'"}),
    [](const testing::TestParamInfo<TErrorCase>& Info) { return Info.param.Name; });

// Key paths and value names compare without regard to case. When a key has two blocks, the value
// from the later block is read, and a block for another key between them does not interfere. The
// empty name reads the @ default value, and a missing value reads as an empty string, not an
// exception.
TEST(Registry, NamesMatchWithoutRegardToCaseAndTheLastValueWins) {
    TTempPrefix Prefix;
    WriteBytes(Prefix.SystemReg(),
               Win32("[Software\\\\KORVANE\\\\obrx4]\n\"SERVERPATH\"=\"first\"\n"
                     "[Software\\\\Other]\n\"ServerPath\"=\"other\"\n"
                     "[software\\\\korvane\\\\OBRX4]\n\"serverpath\"=\"last\"\n@=\"default\"\n"));
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("\\Software\\Korvane\\OBRX4", false));
    EXPECT_EQ(Registry.ReadString("ServerPath"), "last");
    EXPECT_EQ(Registry.ReadString(""), "default");
    EXPECT_EQ(Registry.ReadString("Missing"), "");
}

// OpenKey fails in four cases. The first is when there is no file. The second is a header with
// another version number. The third is a missing key, even when the second argument is true. The
// fourth is when WINEPREFIX points at a folder that does not exist, even though the key opened
// moments before.
TEST(Registry, MissingKeyPrefixOrBadHeaderDoesNotOpen) {
    TTempPrefix Prefix;
    TRegistry Registry;
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Korvane\\OBRX4", false));
    WriteBytes(Prefix.SystemReg(), "WINE REGISTRY Version 3\n[Software\\\\Korvane\\\\OBRX4]\n");
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Korvane\\OBRX4", false));
    WriteBytes(Prefix.SystemReg(), Win32("[Software\\\\Korvane]\n"));
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Korvane\\OBRX4", true));
    EXPECT_TRUE(Registry.OpenKey("\\Software\\Korvane", false));
    TScopedEnv NoPrefix("WINEPREFIX", Prefix.GetDir().File("none"));
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Korvane", false));
}

// While the prefix's registry is held open, lookups read that open file: a
// file put in its place, or none, changes nothing until it is let go; an open
// that failed finds no key.
TEST(Registry, HeldRegistryIsReadThroughItsOneOpen) {
    TTempPrefix Prefix;
    WriteBytes(Prefix.SystemReg(), Win32("[Software\\\\Korvane]\n"));
    TRegistry Registry(KEY_READ);
    {
        // Constructing TMachineRegistry opens the prefix's file with no error and keeps it open
        // for the block's duration. Replacing the file by rename and then removing it still leaves
        // the key found.
        TMachineRegistry Machine;
        EXPECT_EQ(Machine.GetOpenError(), 0);
        EXPECT_EQ(Machine.GetPath(), Prefix.SystemReg());
        WriteBytes(Prefix.SystemReg() + ".new", Win32("[Other]\n"));
        ASSERT_EQ(std::rename((Prefix.SystemReg() + ".new").c_str(), Prefix.SystemReg().c_str()),
                  0);
        EXPECT_TRUE(Registry.OpenKey("\\Software\\Korvane", false));
        std::filesystem::remove(Prefix.SystemReg());
        EXPECT_TRUE(Registry.OpenKey("\\Software\\Korvane", false));
    }
    // Once Machine is gone, the removed file is looked up afresh. The key is not found, and a new
    // TMachineRegistry reports ENOENT.
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Korvane", false));
    EXPECT_EQ(TMachineRegistry().GetOpenError(), ENOENT);
    // A directory in the file's place opens with ENODEV, and no key is found while it is held.
    std::filesystem::create_directory(Prefix.SystemReg());
    {
        TMachineRegistry Machine;
        EXPECT_EQ(Machine.GetOpenError(), ENODEV);
        EXPECT_FALSE(Registry.OpenKey("\\Software\\Korvane", false));
    }
}

// A key that has only keys below it has no block of its own in Wine's file.
TEST(Registry, KeyWithOnlyKeysBelowItOpens) {
    // Korvane exists only as part of the deeper header. It opens but holds no values, so the read
    // gives an empty string. OBRX, a leading part of the name OBRX4, does not open.
    TTempPrefix Prefix;
    WriteBytes(Prefix.SystemReg(), Win32("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"x\"\n"));
    TRegistry Registry;
    EXPECT_TRUE(Registry.OpenKey("\\Software\\Korvane", false));
    EXPECT_EQ(Registry.ReadString("ServerPath"), "");
    EXPECT_TRUE(Registry.OpenKey("\\Software", false));
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Korvane\\OBRX", false));
    // MachineKeyExists takes the prefix folder and a path without a leading backslash.
    EXPECT_TRUE(MachineKeyExists(Prefix.GetDir().GetPath().string(), "Software\\Korvane"));
}

// In a win64 prefix, the Software path is looked up under Wow6432Node, so the 32-bit copy is read.
// When only the plain copy exists the key is not found. In a win32 prefix the plain path is read.
TEST(Registry, Win64PrefixShowsTheWow6432NodeView) {
    TTempPrefix Prefix;
    WriteBytes(Prefix.SystemReg(),
               Win64("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"64-bit\"\n"
                     "[Software\\\\Wow6432Node\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"32-bit\"\n"));
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("\\Software\\Korvane\\OBRX4", false));
    EXPECT_EQ(Registry.ReadString("ServerPath"), "32-bit");
    WriteBytes(Prefix.SystemReg(),
               Win64("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"64-bit\"\n"));
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Korvane\\OBRX4", false));
    WriteBytes(Prefix.SystemReg(),
               Win32("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"32-bit prefix\"\n"));
    ASSERT_TRUE(Registry.OpenKey("\\Software\\Korvane\\OBRX4", false));
    EXPECT_EQ(Registry.ReadString("ServerPath"), "32-bit prefix");
}

// Wow6432Node\Korvane is a #link key. Its SymbolicLinkValue is hex(6) UTF-16LE naming a
// \REGISTRY\Machine path, and the lookup continues below that target. Thirty characters are ten
// whole "xx," groups, so the run is split after a comma onto an indented continuation line.
TEST(Registry, LinkKeyRedirects) {
    TTempPrefix Prefix;
    std::string Link = Utf16Hex("\\REGISTRY\\Machine\\Software\\Vendors\\Korvane");
    WriteBytes(Prefix.SystemReg(),
               Win64("[Software\\\\Wow6432Node\\\\Korvane] 1\n#link\n"
                     "\"SymbolicLinkValue\"=hex(6):" +
                     Link.substr(0, 30) + "\\\n  " + Link.substr(30) +
                     "\n\n[Software\\\\Vendors\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"linked\"\n"));
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("\\Software\\Korvane\\OBRX4", false));
    EXPECT_EQ(Registry.ReadString("ServerPath"), "linked");
}

// A links to itself, spelled \Registry in a different case from the other test. Opening a key
// below it must end as a missing key rather than looping.
TEST(Registry, LinkLoopEndsAsAMissingKey) {
    TTempPrefix Prefix;
    WriteBytes(Prefix.SystemReg(), Win32("[A]\n#link\n\"SymbolicLinkValue\"=hex(6):" +
                                         Utf16Hex("\\Registry\\Machine\\A") + "\n"));
    TRegistry Registry;
    EXPECT_FALSE(Registry.OpenKey("A\\B", false));
}

// The default access is KEY_ALL_ACCESS, and opening with it needs a writable file. With mode 0444
// that open fails, while KEY_READ opens the same key and reads it.
TEST(Registry, FullAccessNeedsAWritableFileAndReadAccessDoesNot) {
    TTempPrefix Prefix;
    WriteBytes(Prefix.SystemReg(), Win32("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"x\"\n"));
    chmod(Prefix.SystemReg().c_str(), 0444);
    TRegistry Full;
    EXPECT_EQ(Full.GetAccess(), KEY_ALL_ACCESS);
    EXPECT_FALSE(Full.OpenKey("\\Software\\Korvane\\OBRX4", false));
    TRegistry Read(KEY_READ);
    ASSERT_TRUE(Read.OpenKey("\\Software\\Korvane\\OBRX4", false));
    EXPECT_EQ(Read.ReadString("ServerPath"), "x");
}

// In code page 932, bytes 83 5C form one character whose second byte is a backslash. The path must
// be decoded by the code page before it is split at separators, so it names the single key the
// \x30bd escape holds. The code page is held only around OpenKey, and the later read uses the key
// already open.
TEST(Registry, DoubleByteCharacterEndingInABackslashByteIsNoSeparator) {
    TTempPrefix Prefix;
    WriteBytes(Prefix.SystemReg(), Win32("[Software\\\\\\x30bd]\n\"ServerPath\"=\"so\"\n"));
    TRegistry Registry(KEY_READ);
    {
        TScopedCodePage Page(932);
        ASSERT_TRUE(Registry.OpenKey("\\Software\\\x83\x5C", false));
    }
    EXPECT_EQ(Registry.ReadString("ServerPath"), "so");
}

// What a line holds may follow any blank of the C library's isspace(), as
// Wine's loader reads it, and nothing else.
TEST(Registry, LinesMayStartWithAnyBlank) {
    TTempPrefix Prefix;
    for (const char* Blank : {" ", "\t", "\v", "\f", "\r", "\r\f\v"}) {
        WriteBytes(Prefix.SystemReg(),
                   Win32(std::string(Blank) + "[Software\\\\Korvane\\\\OBRX4]\n" + Blank +
                         "\"ServerPath\"" + Blank + "=\"ok\"\n"));
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKey("Software\\Korvane\\OBRX4", false)) << int(Blank[0]);
        EXPECT_EQ(Registry.ReadString("ServerPath"), "ok") << int(Blank[0]);
    }
    // \x1A and \xA0 are not isspace blanks, so the value line and header that start with them are
    // not read, and the value comes back empty.
    for (const char* NoBlank : {"\x1A", "\xA0"}) {
        WriteBytes(Prefix.SystemReg(),
                   Win32("[Software\\\\Korvane\\\\OBRX4]\n" + std::string(NoBlank) +
                         "\"ServerPath\"=\"no\"\n" + NoBlank + "[Software\\\\Korvane]\n"));
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKey("Software\\Korvane\\OBRX4", false));
        EXPECT_EQ(Registry.ReadString("ServerPath"), "");
    }
}

// The lines before the indented value cannot be parsed. They are garbage, a header without its
// closing bracket, a name without its closing quote, an unknown "weird:" form and a name with no
// '='. They must neither stop the read nor hide the last valid value.
TEST(Registry, UnparsableLinesAreSkipped) {
    TTempPrefix Prefix;
    WriteBytes(
        Prefix.SystemReg(),
        Win32("garbage\r\n[Software\\\\Korvane\\\\OBRX4\r\n[Software\\\\Korvane\\\\OBRX4]\r\n"
              "\"ServerPath\r\n\"ServerPath\"=weird:1\r\n  \"ServerPath\"=\"ok\"\r\n"
              "\"Other\"\r\n"));
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("Software\\Korvane\\OBRX4", false));
    EXPECT_EQ(Registry.ReadString("ServerPath"), "ok");
}

// The file is read through a buffer whose first read takes StreamChunkBytes:
// a header cut there, a long line that goes on past it with a '[', and a hex
// run continued across it are read as from the whole text.
TEST(RegistryFile, LinesCutWhereTheBufferEnds) {
    const size_t Chunk = StreamChunkBytes;
    const std::string Key = "[Software\\\\Korvane\\\\OBRX4]\n";
    const std::string Value = "\"ServerPath\"=\"right\"\n";
    const std::string Start = Win32("");
    // Pad(Before, C) fills up to Before bytes short of the first chunk, counting Start. For
    // example, Pad(1, ';') plus "\n" ends exactly at Chunk, so the key's '[' is the first byte
    // after the cut. With Pad(10, ';') the cut falls inside the header's name. Pad(0, 'y') leaves
    // the following '[' in mid-line, so it is no header and its "wrong" value belongs to no key.
    auto Pad = [&](size_t Before, char C) { return std::string(Chunk - Start.size() - Before, C); };
    const struct {
        const char* Name;
        std::string Body;
    } Cases[] = {
        {"HeaderAtTheCut", Pad(1, ';') + "\n" + Key + Value},
        {"NameAcrossTheCut", Pad(10, ';') + "\n" + Key + Value},
        {"LongLineGoesOnWithABracket",
         Pad(0, 'y') + Key + "\"ServerPath\"=\"wrong\"\n" + "\n" + Key + Value},
        {"HexRunAcrossTheCut", Key + "\"Pad\"=\"" + Pad(Key.size() + 30, 'p') +
                                   "\"\n\"ServerPath\"=hex(1):72,00,\\\n" +
                                   "  69,00,67,00,68,00,74,00,00,00\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::optional<TRegistryFile> File = TRegistryFile::FromText(Start + Case.Body);
        ASSERT_TRUE(File);
        std::optional<std::vector<TRegValueText>> Values =
            File->FindKey({u"Software", u"Korvane", u"OBRX4"});
        ASSERT_TRUE(Values);
        // The first value of the name: a line that is no header adds none.
        auto Found = std::find_if(Values->begin(), Values->end(),
                                  [](const TRegValueText& V) { return V.Name == u"ServerPath"; });
        ASSERT_NE(Found, Values->end());
        std::optional<TRegValueData> Data = DecodeRegValue(*Found);
        ASSERT_TRUE(Data);
        std::u16string Text = Data->Text;
        // hex(1) data keeps its terminating NUL code unit, which is dropped before comparing with
        // the quoted form's text.
        if (!Text.empty() && Text.back() == u'\0')
            Text.pop_back();
        EXPECT_EQ(Text, u"right");
        EXPECT_TRUE(File->HasKey({u"Software", u"Korvane", u"OBRX4"}));
        // Read line by line, every header decoded, the same.
        std::optional<std::vector<TRegValueText>> Plain =
            File->FindKey({u"Software", u"Korvane", u"OBRX4"}, TKeyScan::Plain);
        ASSERT_TRUE(Plain);
        ASSERT_EQ(Plain->size(), Values->size());
        for (size_t I = 0; I < Values->size(); ++I)
            EXPECT_TRUE((*Plain)[I].Name == (*Values)[I].Name &&
                        (*Plain)[I].Type == (*Values)[I].Type &&
                        (*Plain)[I].Data == (*Values)[I].Data)
                << I;
    }
}

// The lookups start where the preamble ends, at the first key's header, in
// whatever form the preamble takes.
TEST(RegistryFile, TheFirstKeyAfterThePreambleIsRead) {
    const std::string Key = "[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"C:\\\\H\"\n";
    struct TCase {
        const char* Name;
        std::string Text;
        bool Win64;
    };
    for (const TCase& Case : {
             // The three preambles: the version line alone, an indented key after a CRLF
             // "#arch=win64" line that makes Is64Bit true, and a long comment and blank line
             // before the key.
             TCase{"RightAfterTheVersion", "WINE REGISTRY Version 2\n" + Key, false},
             TCase{"IndentedAfterArch", "WINE REGISTRY Version 2\r\n#arch=win64\r\n  " + Key, true},
             TCase{"AfterALongComment",
                   "WINE REGISTRY Version 2\n;" + std::string(10000, 'c') + "\n\n" + Key, false},
         }) {
        SCOPED_TRACE(Case.Name);
        std::optional<TRegistryFile> File = TRegistryFile::FromText(Case.Text);
        ASSERT_TRUE(File);
        EXPECT_EQ(File->Is64Bit(), Case.Win64);
        EXPECT_TRUE(File->HasKey({u"Software", u"Korvane", u"OBRX4"}));
        std::optional<std::vector<TRegValueText>> Values =
            File->FindKey({u"Software", u"Korvane", u"OBRX4"}, TKeyScan::Plain);
        ASSERT_TRUE(Values);
        EXPECT_EQ(Values->size(), 1u);
    }
    // A file with only the version line parses, but has no key.
    std::optional<TRegistryFile> Empty = TRegistryFile::FromText("WINE REGISTRY Version 2\n");
    ASSERT_TRUE(Empty);
    EXPECT_FALSE(Empty->HasKey({u"Software"}));
}

// A header that names a key above the wanted one in a form the raw-byte
// filter does not look like (the root, a trailing separator) is a block of
// the path all the same. Whether it is read decides what a hex run that goes
// on over lines takes in, the next header included, so the filtered reading
// must answer as the plain one does.
TEST(RegistryFile, HeadersAboveTheKeyAreReadInEveryForm) {
    const std::string Continued = "\"Run\"=hex:00,\\\n";
    const std::string Key = "[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"x\"\n";
    const std::vector<std::u16string> Path = {u"Software", u"Korvane", u"OBRX4"};
    for (const char* Above : {"[]", "[Software\\\\]", "[Software\\\\Korvane\\\\]", "[\\\\]"}) {
        SCOPED_TRACE(Above);
        std::optional<TRegistryFile> File =
            TRegistryFile::FromText(Win32(std::string(Above) + "\n" + Continued + Key));
        ASSERT_TRUE(File);
        std::optional<std::vector<TRegValueText>> Filtered = File->FindKey(Path);
        std::optional<std::vector<TRegValueText>> Plain = File->FindKey(Path, TKeyScan::Plain);
        // Only agreement between the two scans is checked here, not which answer each gives.
        EXPECT_EQ(Filtered.has_value(), Plain.has_value());
        if (Plain && Filtered) {
            EXPECT_EQ(Filtered->size(), Plain->size());
        }
        EXPECT_EQ(File->HasKey(Path), File->HasKey(Path, TKeyScan::Plain));
    }
}

// A header whose first bytes differ from the wanted path's is turned down on
// them only when the difference can be no escape, no other case and no end of
// the name; each of these names the key, or not, as decoding it says.
TEST(RegistryFile, HeadersThatDifferEarlyAreJudgedAsDecoded) {
    const std::vector<std::u16string> Path = {u"Software", u"Korvane", u"OBRX4"};
    struct TCase {
        const char* Header;
        bool Names;
    } Cases[] = {
        {"[So\\x66tware\\\\Korvane\\\\OBRX4]", true}, {"[software\\\\KORVANE\\\\obrx4]", true},
        {"[Software\\\\K\\157rvane\\\\OBRX4]", true}, {"[Software\\\\Korv\\x61ne\\\\OBRX4]", true},
        {"[Software\\\\Korvane\\\\OBRX4\\\\]", true}, {"[Software\\\\Korvanf\\\\OBRX4]", false},
        {"[Software\\\\\\\\Korvane\\\\OBRX4]", true}, {"[Softwar\\\\Korvane\\\\OBRX4]", false},
    };
    // Escapes in hex or octal, another case, a doubled separator and a trailing separator all
    // still name the wanted key. One changed letter, or a shorter name, does not. The
    // [Software\\Classes\\x] block comes first, so the scan passes over another key's header
    // before reaching this one.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Header);
        std::optional<TRegistryFile> File =
            TRegistryFile::FromText(Win32("[Software\\\\Classes\\\\x]\n" +
                                          std::string(Case.Header) + "\n\"ServerPath\"=\"x\"\n"));
        ASSERT_TRUE(File);
        EXPECT_EQ(File->HasKey(Path), Case.Names);
        EXPECT_EQ(File->HasKey(Path, TKeyScan::Plain), Case.Names);
        EXPECT_EQ(File->FindKey(Path).has_value(), Case.Names);
    }
}

// Looking for the key's presence stops at the end of its first block: a later
// repeat of a key above it that makes that key a link is not seen, where
// reading the values follows the link.
TEST(RegistryFile, PresenceIsKnownAtTheKeysFirstBlock) {
    std::optional<TRegistryFile> File = TRegistryFile::FromText(
        Win32("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"x\"\n\n"
              "[Software\\\\Korvane]\n#link\n\"SymbolicLinkValue\"=hex(6):" +
              Utf16Hex("\\Registry\\Machine\\Software\\Elsewhere") + "\n"));
    ASSERT_TRUE(File);
    // HasKey stops at OBRX4's first block, so it is true. FindKey reads on, follows Korvane's
    // later link to a target without OBRX4, and finds nothing.
    EXPECT_TRUE(File->HasKey({u"Software", u"Korvane", u"OBRX4"}));
    EXPECT_FALSE(File->FindKey({u"Software", u"Korvane", u"OBRX4"}));
    // A sibling key that never appears is absent.
    EXPECT_FALSE(File->HasKey({u"Software", u"Absent"}));
}

} // namespace
