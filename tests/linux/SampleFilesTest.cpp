// Real initialization and registry files written by other programs, read
// from the shared samples folder when it is there: a change touches nothing
// but its own line, and the readers' fast paths answer as a plain
// line-by-line reading does on files larger than their buffer.
#include "host/HostProduct.h"
#include "platform/profile/IniFiles.h"
#include "platform/profile/ProfileApi.h"
#include "platform/profile/linux/ProfileText.h"
#include "platform/registry/linux/RegistryFile.h"
#include "platform/text/TextRules.h"
#include "tests/linux/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Kind picks the subfolder under FLP_SAMPLES_DIR; the tests use "ini" and "reg".
std::filesystem::path SamplesFolder(const char* Kind = "ini") {
    return std::filesystem::path(FLP_SAMPLES_DIR) / Kind;
}

// Every ASCII letter in the other case.
template <typename Char> std::basic_string<Char> Turned(std::basic_string<Char> Text) {
    for (Char& C : Text)
        C = C == FoldAscii(C) ? LowerAscii(C) : FoldAscii(C);
    return Text;
}

// Turns the case of every name in a key path, so a lookup must match each name without regard to
// ASCII case.
std::vector<std::u16string> Turned(std::vector<std::u16string> Path) {
    for (std::u16string& Name : Path)
        Name = Turned(Name);
    return Path;
}

// About Count items spread over Size, the first and the last among them.
std::vector<size_t> Spread(size_t Size, size_t Count) {
    // Steps by Size / Count, at least 1, then adds the last index. Size 40 and Count 16 step by 2
    // to give 0, 2, ..., 38 and then 39, 21 items. When Size is below Count the step is 1 and the
    // last index appears twice, and Size 0 gives none.
    std::vector<size_t> At;
    for (size_t I = 0; I < Size; I += std::max<size_t>(1, Size / Count))
        At.push_back(I);
    if (Size)
        At.push_back(Size - 1);
    return At;
}

std::vector<std::string> SplitList(const std::string& List) {
    std::vector<std::string> Names;
    // Each name must end with a null, as in a list from GetPrivateProfileStringA; "a\0bc\0" gives
    // {"a", "bc"} in order.
    for (size_t I = 0; I < List.size();) {
        size_t End = List.find('\0', I);
        Names.push_back(List.substr(I, End - I));
        I = End + 1;
    }
    return Names;
}

// Works on a copy in a temporary folder, so the sample itself is never written.
TEST(SampleFiles, EditsChangeOnlyTheirOwnLines) {
    if (!std::filesystem::is_directory(SamplesFolder()))
        SKIP_UNLESS_SAMPLES_ASKED("no samples at " << SamplesFolder());
    for (const auto& Entry : std::filesystem::directory_iterator(SamplesFolder())) {
        SCOPED_TRACE(Entry.path().filename().string());
        TTempDir Dir;
        std::string Path = Dir.File("copy.ini");
        std::string Original = ReadBytes(Entry.path().string());
        WriteBytes(Path, Original);

        // With a null section and key the call lists every section name, each followed by a null,
        // into the 1 << 20 byte buffer; SplitList cuts the first N bytes into names.
        std::string Sections(1 << 20, '\0');
        DWORD N = GetPrivateProfileStringA(nullptr, nullptr, "", Sections.data(),
                                           static_cast<DWORD>(Sections.size()), Path.c_str());
        std::vector<std::string> Names = SplitList(Sections.substr(0, N));
        ASSERT_FALSE(Names.empty());

        TIniFile Ini(Path);
        std::string First = Names.front();
        // Writing a probe key and deleting it again must give back the file byte for byte, so
        // neither edit may touch other lines, spacing or line endings.
        Ini.WriteString(First, "FlpProbe", "http");
        EXPECT_EQ(Ini.ReadString(First, "FlpProbe", "ftp"), "http");
        Ini.DeleteKey(First, "FlpProbe");
        EXPECT_EQ(ReadBytes(Path), Original);

        // StoreProtocol with "http" must add a Freshlane InitDir entry that the same TIniFile
        // reads back, and with "ftp" must leave none.
        StoreProtocol(Path, "http");
        EXPECT_EQ(ReadStoredProtocol(Path), "http");
        EXPECT_EQ(Ini.ReadString("Freshlane", "InitDir", ""), "korvane/oBRX");
        std::string Changed = ReadBytes(Path);
        // All of the original but its last two bytes must stay in place: for a 500-byte sample the
        // first 498 bytes are compared.
        EXPECT_EQ(Changed.substr(0, Original.size() - 2), Original.substr(0, Original.size() - 2));
        StoreProtocol(Path, "ftp");
        EXPECT_EQ(ReadStoredProtocol(Path), "ftp");
        EXPECT_EQ(Ini.ReadString("Freshlane", "InitDir", "absent"), "absent");
        // No temporary or backup file may be left beside the copy.
        EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"copy.ini"});
    }
}

// Fast and Plain read the same bytes, and Plain forces the line-by-line scan, so any answer that
// differs comes from the fast path.
TEST(SampleFiles, FilteredReadsAnswerAsPlainReads) {
    if (!std::filesystem::is_directory(SamplesFolder()))
        SKIP_UNLESS_SAMPLES_ASKED("no samples at " << SamplesFolder());
    for (const auto& Entry : std::filesystem::directory_iterator(SamplesFolder())) {
        SCOPED_TRACE(Entry.path().filename().string());
        std::string Bytes = ReadBytes(Entry.path().string());
        TProfileText Fast(Bytes);
        TProfileText Plain(Bytes, TProfileScan::Plain);
        std::vector<std::string> Names = Fast.SectionNames();
        ASSERT_EQ(Plain.SectionNames(), Names);
        for (size_t I : Spread(Names.size(), 16)) {
            // Each chosen section is asked for as written and with its ASCII case turned, so both
            // scans must match names without regard to case.
            for (const std::string& Section : {Names[I], Turned(Names[I])}) {
                SCOPED_TRACE(Section);
                std::vector<std::string> Keys = Fast.KeyNames(Section);
                EXPECT_EQ(Plain.KeyNames(Section), Keys);
                // The last key in turned case tests a case-blind key match; a section with no keys
                // asks for FlpProbe instead.
                std::string Key = Keys.empty() ? "FlpProbe" : Turned(Keys.back());
                EXPECT_EQ(Plain.ReadValue(Section, Key), Fast.ReadValue(Section, Key));
                // Both copies take the same writes and deletes in the same order, so they must
                // stay equal for every later section too.
                EXPECT_EQ(Plain.WriteValue(Section, "FlpProbe", "1"),
                          Fast.WriteValue(Section, "FlpProbe", "1"));
                EXPECT_EQ(Plain.DeleteSection(Section), Fast.DeleteSection(Section));
            }
        }
    }
}

// The path of a header written plainly: ASCII names between escaped
// backslashes; nothing for a line that is no such header.
std::optional<std::vector<std::u16string>> PlainHeaderPath(const std::string& Line) {
    size_t Close = Line.find(']');
    if (!Line.starts_with('[') || Close == Line.npos)
        return std::nullopt;
    // Path starts with one empty name and each doubled backslash starts another; empty names are
    // dropped at the end, so [Software\\Wine] gives {"Software", "Wine"} and [] gives an empty
    // path.
    std::vector<std::u16string> Path(1);
    for (size_t I = 1; I < Close; ++I) {
        if (Line.compare(I, 2, "\\\\") == 0) {
            Path.emplace_back();
            ++I;
        } else if (Line[I] >= 0x20 && Line[I] < 0x7F && Line[I] != '\\') {
            // Only printable ASCII other than a single backslash joins the current name; anything
            // else makes the line no plain header.
            Path.back() += static_cast<char16_t>(Line[I]);
        } else {
            return std::nullopt;
        }
    }
    std::erase_if(Path, [](const std::u16string& Name) { return Name.empty(); });
    return Path;
}

// Each header PlainHeaderPath accepts, as written and with case turned, must be found by both
// scans with the same values in the same order.
TEST(SampleFiles, FilteredLookupsAnswerAsPlainLookups) {
    if (!std::filesystem::is_directory(SamplesFolder("reg")))
        SKIP_UNLESS_SAMPLES_ASKED("no samples at " << SamplesFolder("reg"));
    for (const auto& Entry : std::filesystem::directory_iterator(SamplesFolder("reg"))) {
        SCOPED_TRACE(Entry.path().filename().string());
        std::optional<TRegistryFile> File = TRegistryFile::Load(Entry.path().string());
        ASSERT_TRUE(File);
        std::vector<std::vector<std::u16string>> Keys;
        std::istringstream Lines(ReadBytes(Entry.path().string()));
        // Headers come from the raw text, not from the loaded file, so a key the loader missed
        // shows up as a failed lookup.
        for (std::string Line; std::getline(Lines, Line);)
            if (std::optional<std::vector<std::u16string>> Path = PlainHeaderPath(Line))
                Keys.push_back(std::move(*Path));
        ASSERT_FALSE(Keys.empty());
        for (size_t I : Spread(Keys.size(), 12)) {
            for (const std::vector<std::u16string>& Path : {Keys[I], Turned(Keys[I])}) {
                SCOPED_TRACE(I);
                std::optional<std::vector<TRegValueText>> Fast = File->FindKey(Path);
                std::optional<std::vector<TRegValueText>> Plain =
                    File->FindKey(Path, TKeyScan::Plain);
                ASSERT_TRUE(Fast && Plain);
                ASSERT_EQ(Plain->size(), Fast->size());
                for (size_t V = 0; V < Fast->size(); ++V)
                    EXPECT_TRUE((*Plain)[V].Name == (*Fast)[V].Name &&
                                (*Plain)[V].Type == (*Fast)[V].Type &&
                                (*Plain)[V].Data == (*Fast)[V].Data)
                        << V;
                EXPECT_TRUE(File->HasKey(Path));
                EXPECT_TRUE(File->HasKey(Path, TKeyScan::Plain));
            }
        }
    }
}

} // namespace
