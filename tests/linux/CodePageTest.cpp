// Every byte and every character of each supported code page, converted by
// the platform's converters and checked against glibc's iconv tables.
#include "platform/text/CodePage.h"
#include "platform/text/TextRules.h"
#include "platform/text/linux/BestFit.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

const int Pages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// One conversion direction of iconv. Convert gives nothing when any part of
// its input has no mapping or is cut short.
class TIconvOracle {
public:
    TIconvOracle(const std::string& To, const std::string& From)
        : Handle(iconv_open(To.c_str(), From.c_str())) {}
    ~TIconvOracle() {
        if (Valid())
            iconv_close(Handle);
    }
    TIconvOracle(const TIconvOracle&) = delete;
    TIconvOracle& operator=(const TIconvOracle&) = delete;
    bool Valid() const { return Handle != reinterpret_cast<iconv_t>(-1); }

    // The error iconv gave, or 0.
    int Convert(std::string_view In, std::string& Out) {
        iconv(Handle, nullptr, nullptr, nullptr, nullptr);
        Out.assign(In.size() * 4 + 16, '\0');
        char* InP = const_cast<char*>(In.data());
        size_t InLeft = In.size();
        char* OutP = Out.data();
        size_t OutLeft = Out.size();
        size_t Result = iconv(Handle, &InP, &InLeft, &OutP, &OutLeft);
        if (Result == static_cast<size_t>(-1))
            return errno;
        if (iconv(Handle, nullptr, nullptr, &OutP, &OutLeft) == static_cast<size_t>(-1))
            return errno;
        Out.resize(Out.size() - OutLeft);
        return 0;
    }
    std::optional<std::string> Convert(std::string_view In) {
        std::string Out;
        if (Convert(In, Out) != 0)
            return std::nullopt;
        return Out;
    }

private:
    iconv_t Handle;
};

std::u16string CharacterUnits(char32_t C) {
    if (C < 0x10000)
        return std::u16string(1, static_cast<char16_t>(C));
    C -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (C >> 10)), static_cast<char16_t>(0xDC00 + (C & 0x3FF))};
}

std::string Hex(std::string_view Bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string Out;
    for (char C : Bytes) {
        unsigned char B = static_cast<unsigned char>(C);
        Out += Digits[B >> 4];
        Out += Digits[B & 15];
        Out += ' ';
    }
    return Out;
}

class CodePageAgainstIconv : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Saved = AnsiCodePage();
        SetAnsiCodePage(GetParam());
        if (!Decode.Valid() || !Encode.Valid())
            GTEST_SKIP() << "iconv has no CP" << GetParam();
    }
    void TearDown() override { SetAnsiCodePage(Saved); }

    bool DoubleByte() const { return IsDoubleBytePage(GetParam()); }

    // What the page's bytes read as: iconv's character; on a single-byte
    // page, a byte without one stands for the code point of its value; on a
    // double-byte page, a byte or pair without one reads as one '?', the
    // pair's second byte taken with it.
    std::u16string ExpectedText(std::string_view Bytes) {
        if (std::optional<std::string> Units = Decode.Convert(Bytes))
            return Utf16FromBytes(*Units);
        if (!DoubleByte() && Bytes.size() == 1)
            return std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(Bytes[0])));
        return u"?";
    }

    // How the page writes one character: iconv's bytes; a character without
    // them is '?', except on a single-byte page the code point of a byte that
    // has no character, which stands for that byte. On a single-byte page a
    // character has a byte only when the byte reads back as it: iconv writes
    // some characters as their canonical equivalent (a letter and a combining
    // mark; U+0340 as U+0300), which the page has no byte for.
    // Wine's own forms come first: the wine stage checks them against Wine.
    std::string ExpectedBytes(char32_t C) {
        // Each unit of a surrogate pair is one '?', as Wine writes it.
        if (C >= 0x10000)
            return "??";
        if (const char* Fit =
                C < 0x10000 ? BestFitForm(GetParam(), static_cast<char16_t>(C)) : nullptr)
            return Fit;
        std::u16string Units = CharacterUnits(C);
        std::optional<std::string> Bytes = Encode.Convert(Utf16Bytes(Units));
        if (Bytes && DoubleByte())
            return *Bytes;
        if (Bytes && Bytes->size() == 1 && Decode.Convert(*Bytes) == Utf16Bytes(Units))
            return *Bytes;
        if (!DoubleByte() && C >= 0x80 && C < 0x100 &&
            !Decode.Convert(std::string(1, static_cast<char>(C))))
            return std::string(1, static_cast<char>(C));
        return "?";
    }

    TIconvOracle Decode{"UTF-16LE", "CP" + std::to_string(GetParam())};
    TIconvOracle Encode{"CP" + std::to_string(GetParam()), "UTF-16LE"};
    int Saved = 1252;
};

TEST_P(CodePageAgainstIconv, EveryByte) {
    for (int B = 0; B < 256; ++B) {
        std::string Byte(1, static_cast<char>(B));
        SCOPED_TRACE(Hex(Byte));
        std::string Units;
        // iconv takes a byte for the start of a longer character when it
        // asks for more input. The rows that the page keeps for characters
        // of the user's own (949: C9 and FE; 950: 81 to A0 and FA to FE) are
        // lead bytes too, which iconv refuses outright.
        int Error = Decode.Convert(Byte, Units);
        if (IsDbcsLeadByte(GetParam(), static_cast<unsigned char>(B)))
            EXPECT_TRUE(Error == EINVAL || Error == EILSEQ) << Error;
        else
            EXPECT_NE(Error, EINVAL);
        EXPECT_EQ(AnsiToUtf16(Byte), ExpectedText(Byte));
    }
}

class DoubleBytePageAgainstIconv : public CodePageAgainstIconv {};

// Each lead byte of a double-byte page with each byte after it.
TEST_P(DoubleBytePageAgainstIconv, EveryBytePair) {
    for (int Lead = 0x80; Lead < 0x100; ++Lead) {
        if (!IsDbcsLeadByte(GetParam(), static_cast<unsigned char>(Lead)))
            continue;
        // All the pairs of one lead byte at once; one by one only on a fault.
        std::string Pairs;
        std::u16string Expected;
        for (int Trail = 0; Trail < 256; ++Trail) {
            std::string Pair = {static_cast<char>(Lead), static_cast<char>(Trail)};
            Pairs += Pair;
            Expected += ExpectedText(Pair);
        }
        if (AnsiToUtf16(Pairs) == Expected)
            continue;
        for (size_t I = 0; I < Pairs.size(); I += 2) {
            std::string_view Pair = std::string_view(Pairs).substr(I, 2);
            EXPECT_EQ(AnsiToUtf16(Pair), ExpectedText(Pair)) << Hex(Pair);
        }
    }
}

TEST_P(CodePageAgainstIconv, EveryCodePoint) {
    // Characters in runs of 256, each run converted at once and one by one
    // only on a fault. Lone surrogates stand apart, between letters.
    for (char32_t First = 0; First < 0x110000; First += 256) {
        std::u16string Text;
        std::string Expected;
        for (char32_t C = First; C < First + 256; ++C) {
            bool Surrogate = IsSurrogate(C);
            Text += CharacterUnits(C);
            Expected += Surrogate ? "?" : ExpectedBytes(C);
            if (Surrogate) {
                Text += u'a';
                Expected += 'a';
            }
        }
        if (Utf16ToAnsi(Text) == Expected)
            continue;
        for (char32_t C = First; C < First + 256; ++C) {
            if (IsSurrogate(C))
                EXPECT_EQ(Utf16ToAnsi(CharacterUnits(C)), "?")
                    << "U+" << std::hex << static_cast<unsigned>(C);
            else
                EXPECT_EQ(Hex(Utf16ToAnsi(CharacterUnits(C))), Hex(ExpectedBytes(C)))
                    << "U+" << std::hex << static_cast<unsigned>(C);
        }
    }
}

std::string PageName(const testing::TestParamInfo<int>& Info) {
    return "CP" + std::to_string(Info.param);
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageAgainstIconv, testing::ValuesIn(Pages), PageName);
INSTANTIATE_TEST_SUITE_P(Pages, DoubleBytePageAgainstIconv, testing::Values(932, 936, 949, 950),
                         PageName);

} // namespace
