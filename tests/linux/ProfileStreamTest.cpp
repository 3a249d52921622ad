// Reads and edits go through the file in a small buffer: lines that cross
// the buffer's edge, lines longer than the buffer and files far larger than
// it must give exactly what a read of the whole text gives.
#include "platform/files/linux/ByteSource.h"
#include "platform/profile/ProfileApi.h"
#include "platform/profile/linux/ProfileText.h"
#include "platform/text/TextRules.h"
#include "tests/linux/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Hands out the bytes a few at a time (1, 2, ... 7, then again), so that
// every line, line ending and UTF-16 unit is split somewhere.
class TTrickleSource : public TByteSource {
public:
    explicit TTrickleSource(std::string_view Bytes) : Rest(Bytes) {}

protected:
    ssize_t ReadSome(char* Into, size_t Room) override {
        size_t N = std::min({Room, Rest.size(), Step++ % 7 + 1});
        std::copy_n(Rest.data(), N, Into);
        Rest.remove_prefix(N);
        return static_cast<ssize_t>(N);
    }

private:
    std::string_view Rest;
    size_t Step = 0;
};

std::string Wide(std::string_view Ascii, bool BigEndian) {
    std::string Out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    AppendUtf16Bytes(Out, std::u16string(Ascii.begin(), Ascii.end()), BigEndian);
    return Out;
}

const std::string Lines = "; top\r\nx=0\r\n  [Alpha] \r\nk = one \r\n\r\n;c\r\n[Beta]\rk=two\r"
                          "[ beta ]\nk=dup\n[Gamma]\r\n\t[alphabet]\r\nk='q'\r\n"
                          "[Last]\r\nonly=1";

class StreamedText : public testing::TestWithParam<std::string> {};

TEST_P(StreamedText, SplitAnywhereReadsAndEditsAsTheWholeText) {
    const std::string& File = GetParam();
    TProfileText Whole(File);
    const std::pair<const char*, const char*> Queries[] = {
        {"Alpha", "k"},   {"beta", "K"},   {"Gamma", "new"}, {"alphabet", "k"},
        {"Last", "only"}, {"Absent", "k"}, {"", "x"}};
    auto Trickle = [&]() { return TTrickleSource(File); };
    {
        TTrickleSource S = Trickle();
        EXPECT_EQ(ReadSectionNames(S), Whole.SectionNames());
    }
    for (auto [Section, Key] : Queries) {
        SCOPED_TRACE(std::string(Section) + "/" + Key);
        TTrickleSource A = Trickle(), B = Trickle(), C = Trickle(), D = Trickle(), E = Trickle();
        EXPECT_EQ(ReadProfileValue(A, Section, Key), Whole.ReadValue(Section, Key));
        EXPECT_EQ(ReadKeyNames(B, Section), Whole.KeyNames(Section));
        EXPECT_EQ(EditProfileValue(C, Section, Key, "v"), Whole.WriteValue(Section, Key, "v"));
        EXPECT_EQ(EditDeleteKey(D, Section, Key), Whole.DeleteKey(Section, Key));
        EXPECT_EQ(EditDeleteSection(E, Section), Whole.DeleteSection(Section));
        // Read line by line, without the skips to the headers, the same.
        TProfileText Plain(File, TProfileScan::Plain);
        EXPECT_EQ(Plain.ReadValue(Section, Key), Whole.ReadValue(Section, Key));
        EXPECT_EQ(Plain.KeyNames(Section), Whole.KeyNames(Section));
        EXPECT_EQ(Plain.WriteValue(Section, Key, "v"), Whole.WriteValue(Section, Key, "v"));
        EXPECT_EQ(Plain.DeleteKey(Section, Key), Whole.DeleteKey(Section, Key));
        EXPECT_EQ(Plain.DeleteSection(Section), Whole.DeleteSection(Section));
    }
    EXPECT_EQ(TProfileText(File, TProfileScan::Plain).SectionNames(), Whole.SectionNames());
}

INSTANTIATE_TEST_SUITE_P(Encodings, StreamedText,
                         testing::Values(Lines, "\xEF\xBB\xBF" + Lines, Wide(Lines, false),
                                         Wide(Lines, true), Wide(Lines, false) + "x",
                                         std::string("[Alpha]\r"), std::string("k=1\r\n"),
                                         std::string()));

// A buffer's first read takes StreamChunkBytes: lines cut there, at and
// around a header's '[', its name, and a CRLF.
TEST(StreamedText, LinesCutWhereTheBufferEnds) {
    const size_t Chunk = StreamChunkBytes;
    const std::string Right = "[Alpha]\r\nk=right\r\n";
    const struct {
        const char* Name;
        std::string Text;
    } Cases[] = {
        {"LongLineGoesOnWithABracket", std::string(Chunk, 'y') + "[Alpha]\r\nk=wrong\r\n" + Right},
        {"LongLineGoesOnWithBlanksAndABracket",
         std::string(Chunk - 2, 'y') + "  [Alpha]\r\nk=wrong\r\n" + Right},
        {"HeaderAtTheCut", std::string(Chunk - 2, ';') + "\r\n" + Right},
        {"NameAfterTheCut", std::string(Chunk - 3, ';') + "\r\n[" + Right.substr(1)},
        {"CrlfAcrossTheCut", std::string(Chunk - 1, ';') + "\r\n" + Right},
        {"KeyAcrossTheCut",
         "[Alpha]\r\n;" + std::string(Chunk - 12, ';') + "\r\nk=right\r\n[Beta]\r\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TProfileText Text(Case.Text);
        EXPECT_EQ(Text.ReadValue("Alpha", "k"), "right");
        TTrickleSource Trickle(Case.Text);
        EXPECT_EQ(ReadProfileValue(Trickle, "Alpha", "k"), "right");
        TProfileText Plain(Case.Text, TProfileScan::Plain);
        EXPECT_EQ(Plain.ReadValue("Alpha", "k"), "right");
        EXPECT_EQ(Plain.SectionNames(), Text.SectionNames());
        EXPECT_EQ(Plain.WriteValue("alpha", "New", "1"), Text.WriteValue("alpha", "New", "1"));
    }
}

// A file far larger than the buffer, with lines longer than it before and
// inside the section: reads find the value, and an edit changes only its
// bytes, whichever way the file is replaced.
struct TLargeCase {
    const char* Name;
    bool HardLinked; // rewritten in place: the rest of the file moves
    const char* Value;
};

void PrintTo(const TLargeCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class LargeFile : public testing::TestWithParam<TLargeCase> {};

TEST_P(LargeFile, EditChangesOnlyTheValue) {
    const TLargeCase& Case = GetParam();
    std::string Before;
    for (int I = 0; Before.size() < (3 << 20); ++I)
        Before +=
            "[Module" + std::to_string(I) + "]\r\nSetting=value " + std::to_string(I) + "\r\n";
    Before += "Long=" + std::string(700 << 10, 'L') +
              "\r\n[Freshlane]\r\nWide=" + std::string(900 << 10, 'W') + "\r\nProtocol=ftp\r\n";
    std::string Tail;
    for (int I = 0; Tail.size() < (2 << 20) + 12345; ++I)
        Tail += "[After" + std::to_string(I) + "]\r\nKey=" + std::to_string(I) + "\r\n";
    Before += Tail;
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, Before);
    if (Case.HardLinked) {
        ASSERT_EQ(link(Path.c_str(), Dir.File("u.ini").c_str()), 0);
    }

    char Buffer[16];
    GetPrivateProfileStringA("Freshlane", "Protocol", "", Buffer, sizeof Buffer, Path.c_str());
    EXPECT_STREQ(Buffer, "ftp");
    GetPrivateProfileStringA("After7", "Key", "", Buffer, sizeof Buffer, Path.c_str());
    EXPECT_STREQ(Buffer, "7");
    ASSERT_TRUE(WritePrivateProfileStringA("Freshlane", "Protocol", Case.Value, Path.c_str()));
    std::string After = Before;
    size_t At = After.find("Protocol=ftp") + 9;
    After.replace(At, 3, Case.Value);
    EXPECT_TRUE(ReadBytes(Path) == After);
    ASSERT_TRUE(WritePrivateProfileStringA("Freshlane", "Wide", nullptr, Path.c_str()));
    At = After.find("Wide=");
    After.erase(At, After.find("\r\n", At) + 2 - At);
    EXPECT_TRUE(ReadBytes(Path) == After);
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeFile,
                         testing::Values(TLargeCase{"Replaced", false, "http"},
                                         TLargeCase{"InPlaceLonger", true, "http-and-more"},
                                         TLargeCase{"InPlaceShorter", true, "f"}));

} // namespace
