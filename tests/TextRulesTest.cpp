// The shared text rules at their edges: the bytes around each blank set and
// the ASCII letters, the units around the surrogate ranges, and UTF-16 bytes
// whose high bit is set.
#include "platform/text/TextRules.h"

#include <gtest/gtest.h>
#include <string>

TEST(TextRules, BlanksAndAsciiCaseAtTheirEdges) {
    struct TCase {
        char C;
        bool ProfileBlank;
        bool RegistryBlank;
        char Fold;
        char Lower;
    };
    // The letters' neighbours, the control characters near the blanks, and
    // bytes with the high bit set, which are no ASCII letters in any code page.
    for (const TCase& Case : {
             TCase{'\0', false, false, '\0', '\0'},
             TCase{'\t', true, true, '\t', '\t'},
             TCase{'\n', false, false, '\n', '\n'},
             TCase{'\v', true, true, '\v', '\v'},
             TCase{'\f', true, true, '\f', '\f'},
             TCase{'\r', false, true, '\r', '\r'},
             TCase{'\x19', false, false, '\x19', '\x19'},
             TCase{'\x1A', true, false, '\x1A', '\x1A'},
             TCase{'\x1B', false, false, '\x1B', '\x1B'},
             TCase{' ', true, true, ' ', ' '},
             TCase{'@', false, false, '@', '@'},
             TCase{'A', false, false, 'A', 'a'},
             TCase{'Z', false, false, 'Z', 'z'},
             TCase{'[', false, false, '[', '['},
             TCase{'`', false, false, '`', '`'},
             TCase{'a', false, false, 'A', 'a'},
             TCase{'z', false, false, 'Z', 'z'},
             TCase{'{', false, false, '{', '{'},
             TCase{'\x7F', false, false, '\x7F', '\x7F'},
             TCase{'\x80', false, false, '\x80', '\x80'},
             TCase{'\xA0', false, false, '\xA0', '\xA0'},
             TCase{'\xC1', false, false, '\xC1', '\xC1'},
             TCase{'\xE1', false, false, '\xE1', '\xE1'},
             TCase{'\xFF', false, false, '\xFF', '\xFF'},
         }) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(Case.C)));
        EXPECT_EQ(IsProfileBlank(Case.C), Case.ProfileBlank);
        EXPECT_EQ(IsRegistryBlank(Case.C), Case.RegistryBlank);
        EXPECT_EQ(IsAsciiLetter(Case.C), Case.Lower != Case.Fold);
        EXPECT_EQ(FoldAscii(Case.C), Case.Fold);
        EXPECT_EQ(LowerAscii(Case.C), Case.Lower);
        // The same unit in UTF-16 counts the same; one whose low byte is a
        // blank or a letter is neither, since a unit is taken whole.
        const auto Unit = static_cast<char16_t>(static_cast<unsigned char>(Case.C));
        EXPECT_EQ(IsProfileBlank(Unit), Case.ProfileBlank);
        EXPECT_EQ(FoldAscii(Unit), static_cast<char16_t>(static_cast<unsigned char>(Case.Fold)));
        const auto Wide = static_cast<char16_t>(0x100 | Unit);
        EXPECT_FALSE(IsProfileBlank(Wide));
        EXPECT_FALSE(IsRegistryBlank(Wide));
        EXPECT_FALSE(IsAsciiLetter(Wide));
        EXPECT_EQ(FoldAscii(Wide), Wide);
    }
    EXPECT_EQ(Trim(std::string_view("\x1A\v x \f\t"), IsProfileBlank), "x");
    EXPECT_EQ(Trim(std::string_view("\v\r x \f"), IsRegistryBlank), "x");
    EXPECT_EQ(Trim(std::string_view("\x1A x \xA0"), IsRegistryBlank), "\x1A x \xA0");
    EXPECT_EQ(TrimLeft(std::u16string_view(u"\u3000 x "), IsProfileBlank), u"\u3000 x ");
    EXPECT_TRUE(SameAsciiBlind(std::string_view("Freshlane"), std::string_view("fRESHLANE")));
    EXPECT_FALSE(SameAsciiBlind(std::string_view("\xE4"), std::string_view("\xC4")));
    EXPECT_FALSE(SameAsciiBlind(std::string_view("ab"), std::string_view("abc")));
}

TEST(TextRules, SurrogateEdges) {
    struct TCase {
        char32_t Unit;
        bool High;
        bool Low;
    };
    for (const TCase& Case :
         {TCase{0xD7FF, false, false}, TCase{0xD800, true, false}, TCase{0xDBFF, true, false},
          TCase{0xDC00, false, true}, TCase{0xDFFF, false, true}, TCase{0xE000, false, false},
          TCase{0x1D800, false, false}}) {
        SCOPED_TRACE(static_cast<unsigned>(Case.Unit));
        EXPECT_EQ(IsHighSurrogate(Case.Unit), Case.High);
        EXPECT_EQ(IsLowSurrogate(Case.Unit), Case.Low);
        EXPECT_EQ(IsSurrogate(Case.Unit), Case.High || Case.Low);
    }
    std::u16string_view Text = u"\xD83D\xDE00\xDE00\xD83Dx\xDBFF\xDFFF\xD800";
    const bool PairAt[] = {true, false, false, false, false, true, false, false};
    for (size_t I = 0; I < Text.size(); ++I)
        EXPECT_EQ(IsSurrogatePairAt(Text, I), PairAt[I]) << I;
}

TEST(TextRules, Utf16BytesInBothOrders) {
    const std::u16string Units = u"A\u00FF\u8001\uFFFE\u0100";
    const std::string Little("A\0\xFF\0\x01\x80\xFE\xFF\0\x01", 10);
    const std::string Big("\0A\0\xFF\x80\x01\xFF\xFE\x01\0", 10);
    EXPECT_EQ(Utf16Bytes(Units), Little);
    EXPECT_EQ(Utf16Bytes(Units, true), Big);
    // A stray last byte is no unit.
    EXPECT_EQ(Utf16FromBytes(Little + "\x41"), Units);
    EXPECT_EQ(Utf16FromBytes(Big + "\x41", true), Units);
    EXPECT_EQ(Utf16FromBytes("\x41"), u"");
}
