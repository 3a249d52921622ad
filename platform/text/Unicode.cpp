// The conversions that do not depend on how the system converts the ANSI
// code page: UTF-8 and UTF-16 between themselves, and ANSI through UTF-16.
#include "platform/text/CodePage.h"

#include "platform/text/TextRules.h"

namespace {

void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

} // namespace

bool IsDoubleBytePage(int CodePage) {
    return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950;
}

bool IsDbcsLeadByte(int CodePage, unsigned char Byte) {
    switch (CodePage) {
    case 932:
        return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return Byte >= 0x81 && Byte <= 0xFE;
    default:
        return false;
    }
}

std::u16string Utf8ToUtf16(std::string_view Text, TMalformed Malformed) {
    std::u16string Out;
    Out.reserve(Text.size());
    size_t I = 0;
    while (I < Text.size()) {
        unsigned char B = static_cast<unsigned char>(Text[I]);
        if (B < 0x80) {
            Out += static_cast<char16_t>(B);
            ++I;
            continue;
        }
        // As Wine reads it: a byte that starts no character is one bad unit;
        // a character cut short is one with the bytes it has; a whole one
        // that names no character (too long a form, a surrogate, above
        // U+10FFFF) is one with its first two bytes, and the rest are read
        // on their own.
        bool Dropped = Malformed == TMalformed::Dropped;
        auto Bad = [&](size_t Bytes) {
            if (!Dropped)
                Out += u'\uFFFD';
            I += Bytes;
        };
        size_t Len = Utf8Length(B);
        if (Len == 0) {
            Bad(1);
            continue;
        }
        char32_t C = Len == 4 ? B & 0x07 : Len == 3 ? B & 0x0F : B & 0x1F;
        size_t K = 1;
        while (K < Len && I + K < Text.size() &&
               (static_cast<unsigned char>(Text[I + K]) & 0xC0) == 0x80) {
            C = C << 6 | (static_cast<unsigned char>(Text[I + K]) & 0x3F);
            ++K;
        }
        if (K < Len) {
            Bad(K);
            continue;
        }
        if ((Len == 3 && (C < 0x800 || (IsSurrogate(C) && !Dropped))) ||
            (Len == 4 && (C < 0x10000 || C > 0x10FFFF))) {
            Bad(2);
            continue;
        }
        if (C >= 0x10000) {
            C -= 0x10000;
            Out += static_cast<char16_t>(0xD800 + (C >> 10));
            Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
        } else {
            Out += static_cast<char16_t>(C);
        }
        I += Len;
    }
    return Out;
}

std::string Utf16ToUtf8(std::u16string_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        char32_t C = Text[I];
        if (IsSurrogatePairAt(Text, I)) {
            C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
            ++I;
        } else if (IsSurrogate(C)) {
            C = 0xFFFD;
        }
        AppendUtf8(Out, C);
    }
    return Out;
}

std::string AnsiToUtf8(std::string_view Text) {
    if (IsAscii(Text))
        return std::string(Text);
    return Utf16ToUtf8(AnsiToUtf16(Text));
}

std::string Utf8ToAnsi(std::string_view Text) {
    if (IsAscii(Text))
        return std::string(Text);
    return Utf16ToAnsi(Utf8ToUtf16(Text));
}

// Plain ASCII compares without decoding; anything else is decoded first.
bool SameTextUtf8(std::string_view A, std::string_view B) {
    if (IsAscii(A) && IsAscii(B))
        return SameAsciiBlind(A, B);
    return SameTextUtf16(Utf8ToUtf16(A), Utf8ToUtf16(B));
}
