/*
 * Shows names to a person. Well-formed UTF-8 with no control character passes through unchanged;
 * anything else is rewritten in shell quoting that reads back to the same bytes. SequenceLength
 * finds where each character ends, and a malformed byte counts as one. IsControl picks out the
 * characters a terminal acts on, and Escaped spells one byte for $'...'. QuotedName first scans
 * for anything unsafe, and only then builds alternating '...' and $'...' runs; ShownName cuts an
 * overlong name into a head and a tail and quotes each.
 */
#include "platform/text/Quoting.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at the start of Bytes, or 0.
size_t SequenceLength(std::string_view Bytes) {
    // Reads bytes as unsigned, so comparisons with 0x80 and above hold where char is signed.
    auto Byte = [&](size_t I) { return static_cast<unsigned char>(Bytes[I]); };
    unsigned char Lead = Byte(0);
    if (Lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong two-byte forms, and F5 and above would pass U+10FFFF, so
    // they start nothing.
    size_t Length = Lead >= 0xC2 && Lead <= 0xDF   ? 2
                    : Lead >= 0xE0 && Lead <= 0xEF ? 3
                    : Lead >= 0xF0 && Lead <= 0xF4 ? 4
                                                   : 0;
    if (Length == 0 || Bytes.size() < Length)
        return 0;
    for (size_t I = 1; I < Length; ++I)
        if ((Byte(I) & 0xC0) != 0x80)
            return 0;
    unsigned char Second = Byte(1);
    // E0 below A0 and F0 below 90 are overlong; ED above 9F encodes a surrogate; F4 above 8F lies
    // beyond U+10FFFF.
    if ((Lead == 0xE0 && Second < 0xA0) || (Lead == 0xED && Second > 0x9F) ||
        (Lead == 0xF0 && Second < 0x90) || (Lead == 0xF4 && Second > 0x8F))
        return 0;
    return Length;
}

// A character a terminal acts on: C0, DEL, or C1 (U+0080 to U+009F).
bool IsControl(std::string_view Sequence) {
    auto Lead = static_cast<unsigned char>(Sequence[0]);
    if (Sequence.size() == 1)
        return Lead < 0x20 || Lead == 0x7F;
    // Only C2 80 to C2 9F are C1; every three- or four-byte character counts as printable.
    return Lead == 0xC2 && static_cast<unsigned char>(Sequence[1]) < 0xA0;
}

std::string Escaped(unsigned char Byte) {
    switch (Byte) {
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\v':
        return "\\v";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    default:
        char Octal[8];
        // Every other byte is three octal digits, e.g. ESC as \033 and 0xE9 as \351; 8 bytes hold
        // "\377" and its NUL.
        std::snprintf(Octal, sizeof Octal, "\\%03o", Byte);
        return Octal;
    }
}

} // namespace

bool IsValidUtf8(std::string_view Bytes) {
    while (!Bytes.empty()) {
        size_t Length = SequenceLength(Bytes);
        if (Length == 0)
            return false;
        Bytes.remove_prefix(Length);
    }
    return true;
}

std::string QuotedName(std::string_view Bytes) {
    bool Safe = true;
    for (std::string_view Rest = Bytes; Safe && !Rest.empty();) {
        size_t Length = SequenceLength(Rest);
        Safe = Length != 0 && !IsControl(Rest.substr(0, Length));
        // A malformed byte still advances by one, so the scan always ends.
        Rest.remove_prefix(Length ? Length : 1);
    }
    if (Safe)
        return std::string(Bytes);
    std::string Text;
    bool InQuotes = false, InEscapes = false;
    // Both kinds of run end with a single quote; Close ends whichever one is open.
    auto Close = [&] {
        if (InQuotes || InEscapes)
            Text += '\'';
        InQuotes = InEscapes = false;
    };
    while (!Bytes.empty()) {
        size_t Length = SequenceLength(Bytes);
        if (Length != 0 && !IsControl(Bytes.substr(0, Length))) {
            // A quote goes between runs as \', so "it's\n" becomes 'it'\''s'$'\n'.
            if (Bytes[0] == '\'') {
                Close();
                Text += "\\'";
            } else {
                if (!InQuotes) {
                    Close();
                    Text += '\'';
                    InQuotes = true;
                }
                Text.append(Bytes.substr(0, Length));
            }
        } else {
            // A malformed byte is escaped alone; a C1 character escapes both of its bytes, as
            // \302\205.
            Length = Length ? Length : 1;
            if (!InEscapes) {
                Close();
                Text += "$'";
                InEscapes = true;
            }
            for (char Byte : Bytes.substr(0, Length))
                Text += Escaped(static_cast<unsigned char>(Byte));
        }
        Bytes.remove_prefix(Length);
    }
    Close();
    return Text;
}

std::string ShownName(std::string_view Bytes) {
    if (Bytes.size() <= ShownNameBytes)
        return QuotedName(Bytes);
    // Three quarters for the start, the rest for the end, each part cut at
    // the start of a character (a byte that is not UTF-8 is one of its own).
    const size_t HeadBytes = ShownNameBytes / 4 * 3, TailBytes = ShownNameBytes / 4;
    size_t HeadEnd = 0, TailStart = Bytes.size();
    // HeadEnd ends as the last character start at or before 384, and TailStart as the first at or
    // after size minus 128. For a 1000-byte ASCII name that gives 384 and 872, shown around
    // "[...488 bytes...]".
    for (size_t At = 0; At < Bytes.size();) {
        if (At <= HeadBytes)
            HeadEnd = At;
        if (At >= Bytes.size() - TailBytes) {
            TailStart = At;
            break;
        }
        size_t Length = SequenceLength(Bytes.substr(At));
        At += Length ? Length : 1;
    }
    return QuotedName(Bytes.substr(0, HeadEnd)) + "[..." + std::to_string(TailStart - HeadEnd) +
           " bytes...]" + QuotedName(Bytes.substr(TailStart));
}
