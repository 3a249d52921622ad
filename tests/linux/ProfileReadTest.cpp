/*
 * Checks GetPrivateProfileStringA, and TIniFile::ReadString, against fixed expected results for
 * files written byte for byte into a temporary folder. A parameterized suite writes one file per
 * case and reads one key through the Read helper, which also checks that the returned count lands
 * on a terminating NUL. Further tests cover cutting at the buffer size, the longest names that can
 * match, missing files and folders, listing section and key names through null arguments, and case
 * matching under code pages 1252 and 932 set by TScopedCodePage.
 */
#include "platform/profile/IniFiles.h"
#include "platform/profile/ProfileApi.h"
#include "tests/linux/ScopedCodePage.h"
#include "tests/linux/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One read: the file's exact bytes, the section, key and default passed to the call, and the
// string it must return.
struct TReadCase {
    const char* Name;
    std::string File;
    const char* Section;
    const char* Key;
    const char* Default;
    std::string Expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TReadCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// The buffer is filled with 0x7F so a NUL at index N can only come from the call itself; the
// returned count N must point at it, and the result is the N bytes before it.
std::string Read(const std::string& Path, const char* Section, const char* Key, const char* Default,
                 DWORD Size = 2048) {
    std::string Buffer(Size, '\x7F');
    DWORD N = GetPrivateProfileStringA(Section, Key, Default, Buffer.data(), Size, Path.c_str());
    EXPECT_EQ(Buffer[N], '\0');
    return Buffer.substr(0, N);
}

// The bytes of a literal that holds NULs.
template <size_t N> std::string Raw(const char (&Text)[N]) {
    // Drops only the literal's own final NUL, so embedded NULs stay: a literal holding "a", NUL,
    // "b" gives 3 bytes.
    return std::string(Text, N - 1);
}

class ProfileRead : public testing::TestWithParam<TReadCase> {};

// Each case gets a fresh folder, so no file from an earlier case can be read.
TEST_P(ProfileRead, ReturnsWhatTheProfileServiceWould) {
    const TReadCase& Case = GetParam();
    TTempDir Dir;
    WriteBytes(Dir.File("test.ini"), Case.File);
    EXPECT_EQ(Read(Dir.File("test.ini"), Case.Section, Case.Key, Case.Default), Case.Expected);
}

// Both parts are built with explicit lengths, 2 and 22 bytes, because the bytes include NULs.
const std::string Utf16Sample =
    std::string("\xFF\xFE", 2) + std::string("[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\x01\x04\r\0\n\0", 22);

// The cases pin down the line rules: blanks around names and values are trimmed, one matching pair
// of quotes around a value is removed, a ';' starting a line makes a comment, the first duplicate
// key or section wins, a lone CR ends a line, and a NUL ends a name or value. Each case's Name
// becomes the test name, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    testing::Values(
        TReadCase{"Plain", "[S]\r\nk=v\r\n", "S", "k", "d", "v"},
        TReadCase{"SectionCase", "[Freshlane]\r\nProtocol=http\r\n", "FRESHLANE", "protocol", "d",
                  "http"},
        TReadCase{"BlanksAroundKeyAndValue", "[S]\r\n \t k \t= \t v w \t\r\n", "S", "k", "d",
                  "v w"},
        TReadCase{"BlanksAroundSection", "  [ S ]  trailing text\nk=v\n", "S", "k", "d", "v"},
        TReadCase{"DoubleQuotes", "[S]\nk=\"  v \"\n", "S", "k", "d", "  v "},
        TReadCase{"SingleQuotes", "[S]\nk='v'\n", "S", "k", "d", "v"},
        TReadCase{"UnmatchedQuote", "[S]\nk=\"v'\n", "S", "k", "d", "\"v'"},
        TReadCase{"LoneQuote", "[S]\nk=\"\n", "S", "k", "d", "\""},
        TReadCase{"CommentedKey", "[S]\n ;k=c\nk=v\n", "S", "k", "d", "v"},
        TReadCase{"OnlyCommentedKey", "[S]\n;k=c\n", "S", "k", "d", "d"},
        TReadCase{"CommentFoundByItsName", "[S]\n ;k = c\n", "S", ";k", "d", "c"},
        TReadCase{"HashIsNoComment", "[S]\n#k=c\n", "S", "#k", "d", "c"},
        TReadCase{"SemicolonInsideValue", "[S]\nk=a;b ; c\n", "S", "k", "d", "a;b ; c"},
        TReadCase{"BeforeFirstSection", "k=v\n[S]\nj=w\n", "", "k", "d", "v"},
        TReadCase{"BlankNameIsBeforeFirstSection", "k=v\n[S]\n", " \t", "k", "d", "v"},
        TReadCase{"LineBreaksAroundNamesAskedFor", "[S]\nk=v\n", "\rS\n", "\nk\r", "d", "v"},
        TReadCase{"SectionAfterAllIsNotBeforeFirst", "[S]\nk=v\n", "", "k", "d", "d"},
        TReadCase{"EmptyHeaderComesAfterUnnamedPart", "[]\nk=v\n", "", "k", "d", "d"},
        TReadCase{"FirstDuplicateKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "d", "1"},
        TReadCase{"FirstDuplicateSectionWins", "[S]\nj=1\n[s]\nk=2\n", "S", "k", "d", "d"},
        TReadCase{"LoneCrEndsLines", "[S]\rk=v\rj=w", "S", "j", "d", "w"},
        TReadCase{"MixedEndings", "[S]\r\nk=v\nj=w\rl=x", "S", "l", "d", "x"},
        TReadCase{"EmptyValue", "[S]\nk=\n", "S", "k", "d", ""},
        TReadCase{"EmptyValueWithBlanks", "[S]\nk =   \n", "S", "k", "d", ""},
        TReadCase{"LineWithoutEquals", "[S]\nk\n", "S", "k", "d", "d"},
        TReadCase{"LineWithoutEqualsHidesLaterKey", "[S]\n k \nk=v\n", "S", "k", "d", "d"},
        TReadCase{"Utf8Bom", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "d", "v"},
        TReadCase{"Utf8CutShortIsOneCharacter",
                  "\xEF\xBB\xBF[S]\nk=a\xE2\x82"
                  "b\xF0\x9F\x98z\n",
                  "S", "k", "d", "a?b?z"},
        TReadCase{"Utf8CutByTheEndTakesTheBytesAfterIt", "\xEF\xBB\xBF[S]\nk=a\xE2x", "S", "k", "d",
                  "a?"},
        TReadCase{"Utf8CutByTheEndTakesALineBreak", "\xEF\xBB\xBF[S]\nk=a\xF0\nj", "S", "j", "d",
                  "d"},
        TReadCase{"Utf8BadFormIsTwoBytesThenEach", "\xEF\xBB\xBF[S]\nk=\xED\xA0\x80z\xC0\xAF\n",
                  "S", "k", "d", "??z??"},
        TReadCase{"Utf16Le", Utf16Sample, "S", "k", "d", "\xE9?"},
        TReadCase{"MissingKey", "[S]\nk=v\n", "S", "x", "dflt", "dflt"},
        TReadCase{"MissingSection", "[S]\nk=v\n", "T", "k", "dflt", "dflt"},
        TReadCase{"DefaultLosesTrailingSpaces", "", "S", "k", "d  \t  ", "d  \t"},
        TReadCase{"DefaultKeepsItsFirstCharacter", "", "S", "k", "   ", " "},
        TReadCase{"DefaultLosesQuotes", "", "S", "k", "\"q\"  ", "q"},
        TReadCase{"DefaultLosesSingleQuotes", "", "S", "k", "''", ""},
        TReadCase{"DefaultUnmatchedQuotesStay", "", "S", "k", "\"q'", "\"q'"},
        TReadCase{"DefaultLeadingBlankKeepsQuotes", "", "S", "k", " \"q\"", " \"q\""},
        TReadCase{"NullDefault", "", "S", "k", nullptr, ""},
        TReadCase{"NoFinalLineEnding", "[S]\nk=v", "S", "k", "d", "v"},
        TReadCase{"BracketInsideValue", "[S]\nk=[x]\n", "S", "k", "d", "[x]"},
        TReadCase{"EqualsInsideValue", "[S]\nk=a=b\n", "S", "k", "d", "a=b"},
        TReadCase{"SectionEndsAtLastBracket", "[A]]\nk=1\n", "A]", "k", "d", "1"},
        TReadCase{"SectionWithBracketsInside", "[[B]]\nk=1\n", "[B]", "k", "d", "1"},
        TReadCase{"BracketInTrailingText", "[Freshlane] ; see [docs]\nProtocol=http\n", "Freshlane",
                  "Protocol", "ftp", "ftp"},
        TReadCase{"BracketInTrailingTextIsName", "[Freshlane] ; see [docs]\nProtocol=http\n",
                  "Freshlane] ; see [docs", "Protocol", "ftp", "http"},
        TReadCase{"OpenBracketWithoutCloseIsKey", "[S]\n[x=1\n", "S", "[x", "d", "1"},
        TReadCase{"ControlBlanksAroundNames", "[S]\n\x0B\x0Ck\x1A=\x0Cv\x1A\x0B\n", "S", "k", "d",
                  "v"},
        TReadCase{"FormFeedBeforeHeader", "\x0C[T]\nk=v\n", "T", "k", "d", "v"},
        TReadCase{"CtrlZBeforeHeader", "\x1A[ U\x0B]\nk=v\n", "U", "k", "d", "v"},
        TReadCase{"FormFeedBeforeComment", "[S]\n\x0C;k=c\n", "S", "k", "d", "d"},
        TReadCase{"NoBreakSpaceIsNoBlank", "[S]\n\xA0k=v\n", "S", "k", "d", "d"},
        TReadCase{"OtherControlIsNoBlank", "[S]\n\x01k=v\n", "S", "k", "d", "d"},
        TReadCase{"ValueEndsAtNul", Raw("[S]\nProtocol=ftp\0old\n"), "S", "Protocol", "d", "ftp"},
        TReadCase{"BlanksBeforeNulStay", Raw("[S]\nk= ftp \0 x\n"), "S", "k", "d", "ftp "},
        TReadCase{"QuotesBeforeNulGo", Raw("[S]\nk=\"ftp\"\0x\n"), "S", "k", "d", "ftp"},
        TReadCase{"SectionEndsAtNul", Raw("[T\0U]\nk=v\n"), "T", "k", "d", "v"},
        TReadCase{"KeyEndsAtNul", Raw("[S]\nk\0x=v\n"), "S", "k", "d", "v"},
        TReadCase{"NonAsciiSectionKeepsCase", "\xEF\xBB\xBF[Fre\xC5\xBFhlane]\nProtocol=http\n",
                  "Freshlane", "Protocol", "ftp", "ftp"},
        TReadCase{"NonAsciiKeyKeepsCase", "\xEF\xBB\xBF[S]\n\xC4\xB1nitDir=x\n", "S", "InitDir",
                  "d", "d"},
        TReadCase{"Utf16Be", Raw("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0\xE9\x04\x01"), "s", "K", "d",
                  "\xE9?"},
        TReadCase{"Utf16StrayLastByteIsUnit", Raw("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0w"), "S", "k", "d",
                  "vw"},
        TReadCase{"Utf16BeStrayLastByteIsUnit", Raw("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0vw"), "S", "k",
                  "d", "vw"}),
    [](const testing::TestParamInfo<TReadCase>& Info) { return Info.param.Name; });

TEST(ProfileReadLimits, CutsAtTheBufferSize) {
    TTempDir Dir;
    WriteBytes(Dir.File("t.ini"), "[S]\nk=abcdef\n");
    // With a size of 4 there is room for 3 bytes and the NUL, so "abcdef" gives "abc"; with a size
    // of 1 only the NUL fits.
    EXPECT_EQ(Read(Dir.File("t.ini"), "S", "k", "", 4), "abc");
    EXPECT_EQ(Read(Dir.File("t.ini"), "S", "k", "", 1), "");
    char Byte = 'x';
    // A size of 0 returns 0 and must not write even the NUL, so Byte keeps its 'x'.
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", &Byte, 0, Dir.File("t.ini").c_str()), 0u);
    EXPECT_EQ(Byte, 'x');
}

TEST(ProfileReadLimits, IniFileReadsAtMost2047Characters) {
    TTempDir Dir;
    std::string Long(3000, 'x');
    WriteBytes(Dir.File("t.ini"), "[S]\nk=" + Long + "\n");
    TIniFile Ini(Dir.File("t.ini"));
    // A 3000-byte value comes back as its first 2047 bytes, unlike GetPrivateProfileStringA, whose
    // result is set only by the buffer size.
    EXPECT_EQ(Ini.ReadString("S", "k", "d"), Long.substr(0, 2047));
}

TEST(ProfileReadLimits, NamesOf32767CharactersOrMoreAreNeverFound) {
    TTempDir Dir;
    std::string Near(32766, 'k');
    std::string Over(32767, 'k');
    // One key name of 32766 bytes and one of 32767 bytes, plus a section named with 32767 bytes;
    // only the shorter name can be found.
    WriteBytes(Dir.File("t.ini"), "[S]\n" + Near + "=1\n" + Over + "=2\n[" + Over + "]\nk=3\n");
    EXPECT_EQ(Read(Dir.File("t.ini"), "S", Near.c_str(), "d"), "1");
    EXPECT_EQ(Read(Dir.File("t.ini"), "S", Over.c_str(), "d"), "d");
    EXPECT_EQ(Read(Dir.File("t.ini"), Over.c_str(), "k", "d"), "d");
}

TEST(ProfileReadLimits, MissingFileAndFolderGiveTheDefault) {
    TTempDir Dir;
    EXPECT_EQ(Read(Dir.File("none.ini"), "S", "k", "d"), "d");
    // A missing folder also gives the default, not a failure.
    EXPECT_EQ(Read(Dir.File("none/none.ini"), "S", "k", "d"), "d");
    // Where the folder does not exist, Wine keeps a default's quotes.
    EXPECT_EQ(Read(Dir.File("none.ini"), "S", "k", "'q' "), "q");
    EXPECT_EQ(Read(Dir.File("none/none.ini"), "S", "k", "'q' "), "'q'");
    // A path naming a folder, not a file, also gives the default.
    EXPECT_EQ(Read(Dir.GetPath().string(), "S", "k", "d"), "d");
    // A network share path that cannot be opened gives the default too.
    EXPECT_EQ(Read("\\\\server\\share\\x.ini", "S", "k", "d"), "d");
}

TEST(ProfileReadLists, NullNamesListSectionsAndKeys) {
    TTempDir Dir;
    WriteBytes(Dir.File("t.ini"), "x=0\n[A]\nk=1\n;c=2\nj=3\n[B]\n");
    std::string Path = Dir.File("t.ini");
    // Each section name ends with a NUL; the key "x" before the first section does not add a name
    // to the list.
    EXPECT_EQ(Read(Path, nullptr, nullptr, "d"), std::string("A\0B\0", 4));
    // A section without a name is not listed.
    WriteBytes(Dir.File("u.ini"), "[ ]\nk=1\n[A]\n[]\n");
    EXPECT_EQ(Read(Dir.File("u.ini"), nullptr, nullptr, "d"), std::string("A\0", 2));
    // The section is found in another case, and the commented ";c" line is left out of the key
    // list.
    EXPECT_EQ(Read(Path, "a", nullptr, "d"), std::string("k\0j\0", 4));
    // A key list takes the section's name as given, blanks and all.
    EXPECT_EQ(Read(Path, " a", nullptr, "d"), "d");
    // A list is whole only with a byte to spare, as Wine has it.
    char Buffer[6];
    // "k", NUL, "j", NUL and the final NUL take 5 bytes, so with 6 bytes the count is 4.
    EXPECT_EQ(GetPrivateProfileStringA("A", nullptr, "", Buffer, 6, Path.c_str()), 4u);
    EXPECT_EQ(std::string(Buffer, 5), std::string("k\0j\0\0", 5));
    // With exactly 5 bytes the list is cut: the count drops to 3, although "j" is still written.
    EXPECT_EQ(GetPrivateProfileStringA("A", nullptr, "", Buffer, 5, Path.c_str()), 3u);
    EXPECT_EQ(std::string(Buffer, 5), std::string("k\0j\0\0", 5));
    // With 4 bytes only "k" stays, followed by NULs, and the count is 2.
    EXPECT_EQ(GetPrivateProfileStringA("A", nullptr, "", Buffer, 4, Path.c_str()), 2u);
    EXPECT_EQ(std::string(Buffer, 4), std::string("k\0\0\0", 4));
    // With 3 bytes, "k" and two NULs fill the buffer and the count is 1.
    EXPECT_EQ(GetPrivateProfileStringA("A", nullptr, "", Buffer, 3, Path.c_str()), 1u);
    EXPECT_EQ(std::string(Buffer, 3), std::string("k\0\0", 3));
    // No keys: the default, as it is given.
    EXPECT_EQ(Read(Dir.File("u.ini"), "A", nullptr, "\"d\" "), "\"d\" ");
    EXPECT_EQ(Read(Path, "none", nullptr, "d"), "d");
    // No room for a name: the default.
    EXPECT_EQ(Read(Path, "A", nullptr, "d", 2), "d");
    // A line without '=' is a key that is never listed.
    WriteBytes(Dir.File("v.ini"), "[A]\nk\nj=2\n");
    EXPECT_EQ(Read(Dir.File("v.ini"), "A", nullptr, "d"), std::string("j\0", 2));
    // A first key without a name ends the list at once.
    WriteBytes(Dir.File("v.ini"), "[A]\n=1\nk=2\n");
    EXPECT_EQ(Read(Dir.File("v.ini"), "A", nullptr, "d"), "d");
    WriteBytes(Dir.File("v.ini"), "[A]\nk=2\n=1\nj=3\n");
    // A nameless key after the first one is listed as an empty name, giving "k", NUL, NUL, "j",
    // NUL.
    EXPECT_EQ(Read(Dir.File("v.ini"), "A", nullptr, "d"), std::string("k\0\0j\0", 5));
    // The lines before the first section are the keys of a section without a name.
    EXPECT_EQ(Read(Path, "", nullptr, "d"), std::string("x\0", 2));
}

TEST(ProfileReadCodePage, OnlyAsciiLettersMatchWithoutRegardToCase) {
    TScopedCodePage Page(1252);
    TTempDir Dir;
    WriteBytes(Dir.File("t.ini"), "[\xC9t\xE9]\nCl\xC9=v\n");
    // The ASCII 't', 'l' and 'c' match in either case, while every non-ASCII byte in both names is
    // given exactly as it is in the file.
    EXPECT_EQ(Read(Dir.File("t.ini"), "\xC9T\xE9", "cL\xC9", "d"), "v");
    // Swapping the two non-ASCII bytes in the section name makes it miss, so those bytes are not
    // folded.
    EXPECT_EQ(Read(Dir.File("t.ini"), "\xE9T\xC9", "Cl\xC9", "d"), "d");
    // A single non-ASCII byte changed in the key is enough to miss.
    EXPECT_EQ(Read(Dir.File("t.ini"), "\xC9t\xE9", "Cl\xE9", "d"), "d");
}

TEST(ProfileReadCodePage, DoubleByteTrailByteKeepsItsCase) {
    TScopedCodePage Page(932);
    TTempDir Dir;
    // 0x83 0x41 and 0x83 0x61 are two different Shift-JIS characters.
    WriteBytes(Dir.File("t.ini"), "[\x83\x41]\nk=v\n");
    // "K" still finds "k", and the two-byte section name matches when its bytes are identical.
    EXPECT_EQ(Read(Dir.File("t.ini"), "\x83\x41", "K", "d"), "v");
    // The trail byte differs only by ASCII case, yet the section is not found, so bytes inside a
    // two-byte character are never folded.
    EXPECT_EQ(Read(Dir.File("t.ini"), "\x83\x61", "k", "d"), "d");
}

TEST(ProfileReadCodePage, DoubleByteTrailByteIsNoBracket) {
    TScopedCodePage Page(932);
    TTempDir Dir;
    // 0x83 0x5D is one Shift-JIS character whose second byte is ']'.
    WriteBytes(Dir.File("t.ini"), "[\x83]x]\nk=v\n");
    // The ']' right after the lead byte belongs to that character, so the header ends at the last
    // ']' and the name is three bytes long.
    EXPECT_EQ(Read(Dir.File("t.ini"), "\x83]x", "k", "d"), "v");
}

} // namespace
