/*
 * Tests that WritePrivateProfileStringA edits an INI file in place and changes only the bytes of
 * the targeted key or section. Each TWriteCase seeds a temporary file with Before and makes one
 * write, key delete or section delete. It then compares the whole file with After and checks that
 * no other file was left in the folder. The cases cover line endings, duplicate keys and sections,
 * comments, byte order marks, UTF-16 in either byte order, embedded NULs, blanks around names and
 * the unnamed section before the first header. The plain tests cover missing files and folders,
 * refused names, null arguments, skipping an unchanged rewrite, and a round trip through TIniFile.
 */
#include "platform/profile/IniFiles.h"
#include "platform/profile/ProfileApi.h"
#include "tests/linux/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The operation a case performs. The test body turns it into which of the key and value arguments
// are passed as null.
enum class TOp { Write, Delete, DeleteSection };

// One parameterised case: the file's bytes before the call, the call's arguments, and the exact
// bytes expected after it. Section, Key and Value are passed as written, so case differences and
// blanks in them are part of what a case checks. Name also becomes the gtest test name, so it must
// be unique and usable as an identifier.
struct TWriteCase {
    const char* Name;
    std::string Before;
    TOp Op;
    const char* Section;
    const char* Key;
    const char* Value;
    std::string After;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TWriteCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ProfileWrite : public testing::TestWithParam<TWriteCase> {};

// Entries() must list t.ini alone, so the write may not leave a temporary or backup file beside
// the one it edits.
TEST_P(ProfileWrite, ChangesOnlyTheTargetedBytes) {
    const TWriteCase& Case = GetParam();
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, Case.Before);
    // DeleteSection passes a null key and Delete passes a null value, which is how the API tells
    // these operations from a write. Write passes both strings from the case.
    const char* Key = Case.Op == TOp::DeleteSection ? nullptr : Case.Key;
    const char* Value = Case.Op == TOp::Write ? Case.Value : nullptr;
    // The call must report success even when nothing changes, for example when the key or section
    // to delete is absent (DeleteAbsentKey, DeleteInAbsentSection).
    EXPECT_TRUE(WritePrivateProfileStringA(Case.Section, Key, Value, Path.c_str()));
    EXPECT_EQ(ReadBytes(Path), Case.After);
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"t.ini"});
}

// Builds UTF-16LE bytes for ASCII text: the FF FE mark, then each byte followed by a zero byte.
// For example, "k=" becomes FF FE 6B 00 3D 00. Only ASCII input gives a correct encoding, since
// each char becomes one code unit.
std::string Utf16(const std::string& Ascii) {
    std::string Out("\xFF\xFE", 2);
    for (char C : Ascii) {
        Out += C;
        Out += '\0';
    }
    return Out;
}

// The big-endian counterpart: the FE FF mark, then a zero byte before each character. For example,
// "k" becomes FE FF 00 6B.
std::string Utf16Be(const std::string& Ascii) {
    std::string Out("\xFE\xFF", 2);
    for (char C : Ascii) {
        Out += '\0';
        Out += C;
    }
    return Out;
}

// The bytes of a literal that holds NULs.
template <size_t N> std::string Raw(const char (&Text)[N]) {
    // N counts the literal's terminating NUL, so N - 1 keeps every written byte, embedded NULs
    // included. Building from a plain const char* would stop at the first NUL. For example,
    // Raw("a\0b") has N 4 and gives 3 bytes.
    return std::string(Text, N - 1);
}

// The cases show these rules. Section and key match without regard to case, while the file keeps
// its own spelling and the blanks around the value ("K = new "). A new key goes after the
// section's last key line, before trailing blank or comment lines. A file without a final line
// ending gets one from its first ending. An empty file gets CRLF. Only the first of duplicate keys
// or sections is touched. A UTF-16 file is written back in its own byte order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    testing::Values(
        TWriteCase{"ReplaceCrlf", "[A]\r\nx=1\r\n[S]\r\nK = old \r\nz=2\r\n", TOp::Write, "s", "k",
                   "new", "[A]\r\nx=1\r\n[S]\r\nK = new \r\nz=2\r\n"},
        TWriteCase{"ReplaceLf", "[S]\nk=old\n", TOp::Write, "S", "k", "new", "[S]\nk=new\n"},
        TWriteCase{"ReplaceKeepsMixedEndings", "[S]\r\na=1\nk=old\rb=2\r\n", TOp::Write, "S", "k",
                   "new", "[S]\r\na=1\nk=new\rb=2\r\n"},
        TWriteCase{"ReplaceWithoutFinalEnding", "[S]\nk=old", TOp::Write, "S", "k", "new",
                   "[S]\nk=new"},
        TWriteCase{"ReplaceEmptyValue", "[S]\r\nk=\r\n", TOp::Write, "S", "k", "v",
                   "[S]\r\nk=v\r\n"},
        TWriteCase{"ReplaceQuotedValue", "[S]\nk=\"old\"\n", TOp::Write, "S", "k", "new",
                   "[S]\nk=new\n"},
        TWriteCase{"ReplaceFirstDuplicateOnly", "[S]\nk=1\n[S]\nk=2\nk=3\n", TOp::Write, "S", "k",
                   "9", "[S]\nk=9\n[S]\nk=2\nk=3\n"},
        TWriteCase{"CommentWrittenByItsName", "[S]\n;k=c\n", TOp::Write, "S", ";k", "v",
                   "[S]\n;k=v\n"},
        TWriteCase{"CommentedKeyIsNotTouched", "[S]\n; k=old\nj=1\n", TOp::Write, "S", "k", "new",
                   "[S]\n; k=old\nj=1\nk=new\n"},
        TWriteCase{"KeysBeforeFirstSectionStay", "k=top\r\n[S]\r\n", TOp::Write, "S", "k", "v",
                   "k=top\r\n[S]\r\nk=v\r\n"},
        TWriteCase{"NewKeyBeforeTrailingBlankAndComment",
                   "[S]\r\na=1\r\n\r\n; note\r\n[T]\r\nb=2\r\n", TOp::Write, "S", "k", "v",
                   "[S]\r\na=1\r\nk=v\r\n\r\n; note\r\n[T]\r\nb=2\r\n"},
        TWriteCase{"NewKeyInEmptySection", "[S]\n[T]\n", TOp::Write, "S", "k", "v",
                   "[S]\nk=v\n[T]\n"},
        TWriteCase{"NewKeyAfterLastLineWithoutEnding", "[S]\r\na=1", TOp::Write, "S", "k", "v",
                   "[S]\r\na=1\r\nk=v\r\n"},
        TWriteCase{"NewKeyInFirstDuplicateSection", "[S]\na=1\n[S]\nb=2\n", TOp::Write, "S", "k",
                   "v", "[S]\na=1\nk=v\n[S]\nb=2\n"},
        TWriteCase{"NewSectionAtEnd", "[A]\nx=1\n\n", TOp::Write, "Freshlane", "Protocol", "http",
                   "[A]\nx=1\n\n[Freshlane]\nProtocol=http\n"},
        TWriteCase{"NewSectionAfterLastLineWithoutEnding", "[A]\r\nx=1", TOp::Write, "S", "k", "v",
                   "[A]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        TWriteCase{"EmptyFileGetsCrlf", "", TOp::Write, "S", "k", "v", "[S]\r\nk=v\r\n"},
        TWriteCase{"Utf8BomKept", "\xEF\xBB\xBF[S]\nk=old\n", TOp::Write, "S", "k", "\xE9",
                   "\xEF\xBB\xBF[S]\nk=\xC3\xA9\n"},
        TWriteCase{"Utf8CutByTheEndIsWrittenWholeBeforeANewKey", "\xEF\xBB\xBF[S]\nk=a\xE2x",
                   TOp::Write, "S", "j", "1", "\xEF\xBB\xBF[S]\nk=a\xEF\xBF\xBD\nj=1\n"},
        TWriteCase{"Utf8CutByTheEndGoesWithItsValue", "\xEF\xBB\xBF[S]\nk=a\xE2x", TOp::Write, "S",
                   "k", "b", "\xEF\xBB\xBF[S]\nk=b"},
        TWriteCase{"Utf16Kept", Utf16("[S]\r\nk=old\r\n"), TOp::Write, "S", "k", "new",
                   Utf16("[S]\r\nk=new\r\n")},
        TWriteCase{"Utf16NewSection", Utf16("[A]\r\n"), TOp::Write, "S", "k", "v",
                   Utf16("[A]\r\n[S]\r\nk=v\r\n")},
        TWriteCase{"Utf16BeKept", Utf16Be("[S]\r\nk=old\r\n"), TOp::Write, "S", "k", "new",
                   Utf16Be("[S]\r\nk=new\r\n")},
        TWriteCase{"Utf16BeNewKey", Utf16Be("[S]\na=1"), TOp::Write, "S", "k", "\xE9",
                   Utf16Be("[S]\na=1\nk=") + std::string("\0\xE9\0\n", 4)},
        TWriteCase{"Utf16BeNewSection", Utf16Be("[A]\r\n"), TOp::Write, "S", "k", "v",
                   Utf16Be("[A]\r\n[S]\r\nk=v\r\n")},
        TWriteCase{"Utf16BeDelete", Utf16Be("[S]\r\nj=1\r\nk=2\r\n"), TOp::Delete, "S", "k",
                   nullptr, Utf16Be("[S]\r\nj=1\r\n")},
        TWriteCase{"Utf16BeMarkOnly", std::string("\xFE\xFF"), TOp::Write, "S", "k", "v",
                   Utf16Be("[S]\r\nk=v\r\n")},
        TWriteCase{"HeaderWithTrailingBracketIsOtherSection",
                   "[Freshlane] ; see [docs]\r\nProtocol=ftp\r\n", TOp::Write, "Freshlane",
                   "Protocol", "http",
                   "[Freshlane] ; see [docs]\r\nProtocol=ftp\r\n[Freshlane]\r\nProtocol=http\r\n"},
        TWriteCase{"FormFeedBeforeKeyIsBlank", "[Freshlane]\r\n\x0CProtocol=ftp\r\n", TOp::Write,
                   "Freshlane", "Protocol", "http", "[Freshlane]\r\n\x0CProtocol=http\r\n"},
        TWriteCase{"FormFeedBeforeHeaderIsBlank", "\x0C[Freshlane]\r\nProtocol=http\r\n",
                   TOp::Delete, "Freshlane", "Protocol", nullptr, "\x0C[Freshlane]\r\n"},
        TWriteCase{"NonAsciiLetterIsOtherKey", "\xEF\xBB\xBF[S]\r\n\xC4\xB1nitDir=x\r\n",
                   TOp::Write, "S", "InitDir", "y",
                   "\xEF\xBB\xBF[S]\r\n\xC4\xB1nitDir=x\r\nInitDir=y\r\n"},
        TWriteCase{"ValueAfterNulIsReplaced", Raw("[S]\nProtocol=ftp\0old\n"), TOp::Write, "S",
                   "Protocol", "http", "[S]\nProtocol=http\n"},
        TWriteCase{"KeyEndingAtNulIsDeleted", Raw("[S]\nk\0x=1\nj=2\n"), TOp::Delete, "S", "k",
                   nullptr, "[S]\nj=2\n"},
        TWriteCase{"DeleteKeyLine", "[S]\r\na=1\r\n k = v \r\nb=2\r\n", TOp::Delete, "S", "K",
                   nullptr, "[S]\r\na=1\r\nb=2\r\n"},
        TWriteCase{"DeleteLastKeyKeepsHeader", "[S]\nk=v", TOp::Delete, "S", "k", nullptr, "[S]\n"},
        TWriteCase{"DeleteFirstDuplicateOnly", "[S]\nk=1\nk=2\n", TOp::Delete, "S", "k", nullptr,
                   "[S]\nk=2\n"},
        TWriteCase{"DeleteAbsentKey", "[S]\nj=1\n", TOp::Delete, "S", "k", nullptr, "[S]\nj=1\n"},
        TWriteCase{"DeleteInAbsentSection", "[T]\nk=1\n", TOp::Delete, "S", "k", nullptr,
                   "[T]\nk=1\n"},
        TWriteCase{"DeleteSection", "[A]\na=1\n[S]\nk=1\n\n[B]\nb=2\n", TOp::DeleteSection, "s",
                   nullptr, nullptr, "[A]\na=1\n[B]\nb=2\n"},
        TWriteCase{"LineWithoutEqualsGetsTheValue", "[S]\r\n  k  \r\nk=old\r\n", TOp::Write, "S",
                   "k", "", "[S]\r\n  k  =\r\nk=old\r\n"},
        TWriteCase{"LineWithoutEqualsIsDeleted", "[S]\r\nk ; c\r\nj=1\r\n", TOp::Delete, "S",
                   "k ; c", nullptr, "[S]\r\nj=1\r\n"},
        TWriteCase{"DeleteTakesKeyAsGiven", "[S]\nk=1\n", TOp::Delete, "S", "k ", nullptr,
                   "[S]\nk=1\n"},
        TWriteCase{"DeleteTakesSectionAsGiven", "[S]\nk=1\n", TOp::Delete, " S", "k", nullptr,
                   "[S]\nk=1\n"},
        TWriteCase{"DeleteSectionTakesNameAsGiven", "[S]\nk=1\n", TOp::DeleteSection, "S\t",
                   nullptr, nullptr, "[S]\nk=1\n"},
        TWriteCase{"WriteDropsBlanksAroundNames", "[S]\nk=1\n", TOp::Write, " S\t", "\tk ", "2",
                   "[S]\nk=2\n"},
        TWriteCase{"NewNamesLoseOnlyLeadingBlanks", "", TOp::Write, " S\t", "\tk=x ", " 2\t",
                   "[S\t]\r\nk=x =2\r\n"},
        TWriteCase{"ValueLosesItsBlanks", "[S]\nk=1\n", TOp::Write, "S", "k", "\t 2 ",
                   "[S]\nk=2\n"},
        TWriteCase{"UnnamedSectionIsBeforeFirst", "a=1\r\n[S]\r\nk=v\r\n", TOp::Write, "", "b", "2",
                   "a=1\r\nb=2\r\n[S]\r\nk=v\r\n"},
        TWriteCase{"UnnamedSectionStartsTheFile", "\xEF\xBB\xBF[S]\r\n", TOp::Write, "", "b", "2",
                   "\xEF\xBB\xBF"
                   "b=2\r\n[S]\r\n"},
        TWriteCase{"UnnamedSectionInEmptyFile", "", TOp::Write, " ", "b", "2", "b=2\r\n"},
        TWriteCase{"DeleteUnnamedSection", "a=1\r\nb=2\r\n[S]\r\n", TOp::DeleteSection, "", nullptr,
                   nullptr, "[S]\r\n"},
        TWriteCase{"DeleteUnnamedSectionLeavesEmptyHeader", "[]\nk=1\n", TOp::DeleteSection, "",
                   nullptr, nullptr, "[]\nk=1\n"},
        TWriteCase{"Utf16StrayByteWrittenWholeBeforeNewKey", Utf16("[S]\nk=1") + "w", TOp::Write,
                   "S", "j", "2", Utf16("[S]\nk=1w\nj=2\n")},
        TWriteCase{"Utf16BeStrayByteWrittenWholeBeforeNewKey", Utf16Be("[S]\nk=1") + "w",
                   TOp::Write, "S", "j", "2", Utf16Be("[S]\nk=1w\nj=2\n")},
        TWriteCase{"Utf16StrayLineFeedEndsTheLineDeleted", Utf16("[S]\nk=1") + "\n", TOp::Delete,
                   "S", "k", nullptr, Utf16("[S]\n")},
        TWriteCase{"Utf16StrayByteInValueReplaced", Utf16("[S]\nk=1") + "w", TOp::Write, "S", "k",
                   "2", Utf16("[S]\nk=2")}),
    [](const testing::TestParamInfo<TWriteCase>& Info) { return Info.param.Name; });

// A missing file is created with CRLF endings. A missing parent folder makes the call fail, and
// neither the folder nor any file is created.
TEST(ProfileWriteFile, MissingFileIsCreatedAndMissingFolderFails) {
    TTempDir Dir;
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", Dir.File("new.ini").c_str()));
    EXPECT_EQ(ReadBytes(Dir.File("new.ini")), "[S]\r\nk=v\r\n");
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", Dir.File("none/new.ini").c_str()));
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"new.ini"});
}

// Deleting a key from a file that does not exist succeeds without creating the file.
TEST(ProfileWriteFile, DeletingAbsentKeyCreatesNothing) {
    TTempDir Dir;
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, Dir.File("new.ini").c_str()));
    EXPECT_TRUE(Dir.Entries().empty());
}

// In the unnamed section, the key would be the file's first bytes and would read back as a
// UTF-16LE byte order mark. The call fails and leaves the file as it was.
TEST(ProfileWriteFile, KeyThatWouldStartTheFileWithAByteOrderMarkIsRefused) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, "[S]\r\n");
    EXPECT_FALSE(WritePrivateProfileStringA("", "\xFF\xFEk", "v", Path.c_str()));
    EXPECT_EQ(ReadBytes(Path), "[S]\r\n");
}

// Both the key delete and the section delete fail when the folder is missing. This differs from a
// missing file in an existing folder, where a key delete succeeds.
TEST(ProfileWriteFile, DeletingInMissingFolderFails) {
    TTempDir Dir;
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", nullptr, Dir.File("none/new.ini").c_str()));
    EXPECT_FALSE(
        WritePrivateProfileStringA("S", nullptr, nullptr, Dir.File("none/new.ini").c_str()));
    EXPECT_TRUE(Dir.Entries().empty());
}

// With nothing cached, a flush has nothing to do and fails, as Wine's does.
TEST(ProfileWriteFile, FlushAndNullNames) {
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "C:\\x.ini"));
    // A null section fails when key and value are given, not only in the all-null flush form.
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", "C:\\x.ini"));
    // A null file name fails even with valid section, key and value.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", nullptr));
}

// A line break in a value, key or section name would let one call add more lines, such as a [T]
// header. Each such call fails, and the file stays the same byte for byte.
TEST(ProfileWriteFile, LineBreaksAreRefusedSoNoOtherKeyChanges) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, "[S]\nk=1\n");
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "2\n[T]\nx=y", Path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k\r", "2", Path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S]\n[T", "k", "2", Path.c_str()));
    EXPECT_EQ(ReadBytes(Path), "[S]\nk=1\n");
}

// Mode 0444 makes any rewrite fail. Success here therefore shows that writing the value already
// held, and deleting an absent key, leave the file untouched.
TEST(ProfileWriteFile, UnchangedResultIsNotWritten) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, "[S]\nk=v\n");
    chmod(Path.c_str(), 0444); // a write would fail
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", Path.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("S", "absent", nullptr, Path.c_str()));
}

// TIniFile goes through the same path. Reads ignore case ("freshlane", "protocol"). The new file
// gets CRLF endings and keys in write order. After DeleteKey, the read falls back to its default.
TEST(ProfileWriteFile, WriteThenReadGivesTheValueBack) {
    TTempDir Dir;
    TIniFile Ini(Dir.File("t.ini"));
    Ini.WriteString("Freshlane", "Protocol", "http");
    Ini.WriteString("Freshlane", "InitDir", "korvane/oBRX");
    EXPECT_EQ(Ini.ReadString("freshlane", "protocol", "ftp"), "http");
    EXPECT_EQ(ReadBytes(Dir.File("t.ini")),
              "[Freshlane]\r\nProtocol=http\r\nInitDir=korvane/oBRX\r\n");
    Ini.DeleteKey("Freshlane", "Protocol");
    EXPECT_EQ(Ini.ReadString("Freshlane", "Protocol", "ftp"), "ftp");
}

} // namespace
