// The shared text rules at their edges: every byte against each blank set
// and the ASCII case, the units around the surrogate ranges, and UTF-16
// bytes whose high bit is set.
#include "platform/text/TextRules.h"

#include <gtest/gtest.h>
#include <string>

TEST(TextRules, BlanksAndAsciiCaseForEveryByte) {
    const std::string ProfileBlanks = " \t\v\f\x1A";
    const std::string RegistryBlanks = " \t";
    for (int B = 0; B < 256; ++B) {
        char C = static_cast<char>(B);
        SCOPED_TRACE(B);
        EXPECT_EQ(IsProfileBlank(C), ProfileBlanks.find(C) != std::string::npos);
        EXPECT_EQ(IsRegistryBlank(C), RegistryBlanks.find(C) != std::string::npos);
        bool Lower = B >= 'a' && B <= 'z';
        bool Upper = B >= 'A' && B <= 'Z';
        EXPECT_EQ(IsAsciiLetter(C), Lower || Upper);
        EXPECT_EQ(FoldAscii(C), Lower ? static_cast<char>(B - 32) : C);
        EXPECT_EQ(LowerAscii(C), Upper ? static_cast<char>(B + 32) : C);
        // A UTF-16 unit is taken whole: one whose low byte is a blank or a
        // letter is neither.
        char16_t Wide = static_cast<char16_t>(0x100 | B);
        EXPECT_FALSE(IsProfileBlank(Wide));
        EXPECT_FALSE(IsRegistryBlank(Wide));
        EXPECT_FALSE(IsAsciiLetter(Wide));
        EXPECT_EQ(FoldAscii(Wide), Wide);
        EXPECT_EQ(IsProfileBlank(static_cast<char16_t>(B)), IsProfileBlank(C));
    }
    EXPECT_EQ(Trim(std::string_view("\x1A\v x \f\t"), IsProfileBlank), "x");
    EXPECT_EQ(Trim(std::string_view("\v x \f"), IsRegistryBlank), "\v x \f");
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
