// The small text rules that the platform's readers, the code pages and their
// tests share: which units are blanks, trimming, ASCII case, UTF-16
// surrogates, and UTF-16 code units as bytes. Internal to the platform layer
// and its tests; only the functions that build a string allocate, and none
// raises but for want of memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The blanks around names and values in an initialization file, as Wine's
// profile reader counts them: space, tab, vertical tab, form feed and Ctrl-Z.
// Called on a byte or a UTF-16 unit.
struct TProfileBlank {
    template <typename Char> constexpr bool operator()(Char C) const {
        return C == ' ' || C == '\t' || C == '\v' || C == '\f' || C == '\x1A';
    }
};
inline constexpr TProfileBlank IsProfileBlank;

// The blanks of a registry file's line, which Wine's loader passes over
// before what a line holds, around a value's '=' and between hex bytes:
// those of the C library's isspace() but the line feed, which ends lines.
struct TRegistryBlank {
    template <typename Char> constexpr bool operator()(Char C) const {
        return C == ' ' || C == '\t' || C == '\v' || C == '\f' || C == '\r';
    }
};
inline constexpr TRegistryBlank IsRegistryBlank;

// Text without the units that IsBlank (one of the blank sets above) holds
// for at its start, at its end, or at both.
template <typename Char, typename Blank>
constexpr std::basic_string_view<Char> TrimLeft(std::basic_string_view<Char> Text, Blank IsBlank) {
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    return Text;
}

template <typename Char, typename Blank>
constexpr std::basic_string_view<Char> TrimRight(std::basic_string_view<Char> Text, Blank IsBlank) {
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

template <typename Char, typename Blank>
constexpr std::basic_string_view<Char> Trim(std::basic_string_view<Char> Text, Blank IsBlank) {
    return TrimRight(TrimLeft(Text, IsBlank), IsBlank);
}

template <typename Char> constexpr bool IsAsciiLetter(Char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// An ASCII letter in upper case, the case Windows compares names in; every
// other unit (a byte of 0x80 or more included) as it is.
template <typename Char> constexpr Char FoldAscii(Char C) {
    return C >= 'a' && C <= 'z' ? static_cast<Char>(C - ('a' - 'A')) : C;
}

// An ASCII letter in lower case; every other unit as it is.
template <typename Char> constexpr Char LowerAscii(Char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<Char>(C + ('a' - 'A')) : C;
}

// Equal unit by unit, ASCII letters without regard to case and every other
// unit exactly; texts of different lengths never match.
template <typename Char>
constexpr bool SameAsciiBlind(std::basic_string_view<Char> A, std::basic_string_view<Char> B) {
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (FoldAscii(A[I]) != FoldAscii(B[I]))
            return false;
    return true;
}

// Whether Bytes start with a byte-order mark (UTF-8, UTF-16LE or UTF-16BE),
// which makes a file read in that encoding.
constexpr bool StartsWithByteOrderMark(std::string_view Bytes) {
    return Bytes.starts_with("\xEF\xBB\xBF") || Bytes.starts_with("\xFF\xFE") ||
           Bytes.starts_with("\xFE\xFF");
}

// The length of the UTF-8 character that Byte starts, as Wine decodes it: 2,
// 3 or 4; 0 for a byte that starts none.
constexpr size_t Utf8Length(unsigned char Byte) {
    return Byte >= 0xF0 && Byte < 0xF5   ? 4
           : Byte >= 0xE0 && Byte < 0xF0 ? 3
           : Byte >= 0xC2 && Byte < 0xE0 ? 2
                                         : 0;
}

// UTF-16 surrogates: a high one (D800-DBFF) followed by a low one (DC00-DFFF)
// makes one character beyond the Basic Multilingual Plane. Take a code unit
// or a code point.
constexpr bool IsHighSurrogate(char32_t U) {
    return U >= 0xD800 && U < 0xDC00;
}
constexpr bool IsLowSurrogate(char32_t U) {
    return U >= 0xDC00 && U < 0xE000;
}
constexpr bool IsSurrogate(char32_t U) {
    return U >= 0xD800 && U < 0xE000;
}
// True when Text[I] and Text[I + 1] are such a pair.
constexpr bool IsSurrogatePairAt(std::u16string_view Text, size_t I) {
    return I + 1 < Text.size() && IsHighSurrogate(Text[I]) && IsLowSurrogate(Text[I + 1]);
}

// True when every byte of Text is plain ASCII, the same in every code page.
constexpr bool IsAscii(std::string_view Text) {
    for (char C : Text)
        if (static_cast<unsigned char>(C) >= 0x80)
            return false;
    return true;
}

// A UTF-16 code unit from its two bytes in file order: little-endian
// (UTF-16LE, as Windows and Wine store text) unless BigEndian.
constexpr char16_t Utf16Unit(char First, char Second, bool BigEndian = false) {
    unsigned char A = static_cast<unsigned char>(First);
    unsigned char B = static_cast<unsigned char>(Second);
    return static_cast<char16_t>(BigEndian ? A << 8 | B : B << 8 | A);
}

// The units of Bytes, two bytes each; a stray last byte is no unit.
inline std::u16string Utf16FromBytes(std::string_view Bytes, bool BigEndian = false) {
    std::u16string Units(Bytes.size() / 2, u'\0');
    for (size_t I = 0; I < Units.size(); ++I)
        Units[I] = Utf16Unit(Bytes[2 * I], Bytes[2 * I + 1], BigEndian);
    return Units;
}

// Appends each unit to Out as its two bytes.
inline void AppendUtf16Bytes(std::string& Out, std::u16string_view Units, bool BigEndian = false) {
    Out.reserve(Out.size() + Units.size() * 2);
    for (char16_t U : Units) {
        char Low = static_cast<char>(U & 0xFF);
        char High = static_cast<char>(U >> 8);
        Out += BigEndian ? High : Low;
        Out += BigEndian ? Low : High;
    }
}

inline std::string Utf16Bytes(std::u16string_view Units, bool BigEndian = false) {
    std::string Out;
    AppendUtf16Bytes(Out, Units, BigEndian);
    return Out;
}
