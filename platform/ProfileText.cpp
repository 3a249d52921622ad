/*
 * Parses and edits profile (INI) text held as raw file bytes, without rewriting the file.
 * TProfileText picks an engine from the byte-order mark and forwards every call to it: UTF-16 in
 * either byte order, UTF-8, or else the ANSI code page. The engine scans the body line by line
 * with ParseLine to read values and name lists. It describes each write or delete as a TSplice: a
 * byte range of the original file and the bytes to put there. Names and values pass in and out in
 * the ANSI code page and are converted to the body's units for matching.
 */
#include "ProfileText.h"

#include "CodePage.h"

#include <cstring>
#include <type_traits>

namespace {

// Blank holds only blanks. Comment starts with ';'. Section is '[' with a later ']'. Key holds
// '='. Other is anything else.
enum class TLineKind { Blank, Comment, Section, Key, Other };

// Positions count units of Char within the body, not file bytes.
template <typename Char> struct TLine {
    size_t Begin = 0;      // first unit of the line
    size_t ContentEnd = 0; // where the line ending starts
    size_t End = 0;        // after the line ending
    TLineKind Kind = TLineKind::Blank;
    std::basic_string_view<Char> Name;
    // The value's range, with blanks trimmed from both ends; set for keys only.
    size_t ValueBegin = 0;
    size_t ValueEnd = 0;
};

// Vertical tab, form feed and Ctrl-Z pass for blanks as space and tab do.
template <typename Char> bool IsBlank(Char C) {
    return C == ' ' || C == '\t' || C == '\v' || C == '\f' || C == '\x1A';
}

// A name or a value ends at its first NUL.
template <typename Char> std::basic_string_view<Char> CutAtNul(std::basic_string_view<Char> Text) {
    // "A\0B" gives "A".
    size_t Nul = Text.find(Char(0));
    return Nul == Text.npos ? Text : Text.substr(0, Nul);
}

// Names match without regard to case for the ASCII letters only, unit by
// unit. In a double-byte code page a trail byte is taken as it is: it may
// look like a letter without being one.
template <typename Char>
bool SameName(std::basic_string_view<Char> A, std::basic_string_view<Char> B, int LeadPage) {
    // Names of different lengths in units never match.
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I) {
        Char X = A[I];
        Char Y = B[I];
        // A lead byte and its trail byte must match exactly, and a lead byte that is a name's last
        // unit fails the match.
        if (LeadPage && IsDbcsLeadByte(LeadPage, static_cast<unsigned char>(X))) {
            if (X != Y || I + 1 >= A.size() || A[I + 1] != B[I + 1])
                return false;
            ++I;
            continue;
        }
        // Upper-cases by subtracting 32: 'a' (97) becomes 'A' (65).
        if (X >= 'a' && X <= 'z')
            X = static_cast<Char>(X - 32);
        if (Y >= 'a' && Y <= 'z')
            Y = static_cast<Char>(Y - 32);
        if (X != Y)
            return false;
    }
    return true;
}

template <typename Char> std::basic_string_view<Char> Trim(std::basic_string_view<Char> Text) {
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

// Reads one line starting at Pos and classifies it. LeadPage is the double-byte
// code page of an ANSI file (0 otherwise), whose trail bytes may look like ']'.
template <typename Char>
TLine<Char> ParseLine(std::basic_string_view<Char> Text, size_t Pos, int LeadPage) {
    TLine<Char> Line;
    Line.Begin = Pos;
    size_t End = Pos;
    // For bytes, memchr finds the first LF, then looks for a CR only before it.
    if constexpr (sizeof(Char) == 1) {
        const void* Hit = nullptr;
        const char* Data = Text.data();
        // Both terminators are searched for; the nearer one ends the line.
        const void* Lf = std::memchr(Data + Pos, '\n', Text.size() - Pos);
        size_t Limit = Lf ? static_cast<const char*>(Lf) - Data : Text.size();
        Hit = std::memchr(Data + Pos, '\r', Limit - Pos);
        End = Hit ? static_cast<const char*>(Hit) - Data : Limit;
    } else {
        while (End < Text.size() && Text[End] != '\n' && Text[End] != '\r')
            ++End;
    }
    Line.ContentEnd = End;
    // CRLF is one ending, and a lone CR or LF takes one unit. The last line may have no ending,
    // leaving End at the text's size.
    if (End < Text.size())
        End += (Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n') ? 2 : 1;
    Line.End = End;

    size_t P = Pos;
    size_t Q = Line.ContentEnd;
    while (P < Q && IsBlank(Text[P]))
        ++P;
    // A line of blanks only, or an empty one, stays Blank.
    if (P == Q)
        return Line;
    if (Text[P] == ';') {
        Line.Kind = TLineKind::Comment;
        return Line;
    }
    // A '[' with no later ']' falls through to the key test, so "[a=b" is a key named "[a".
    if (Text[P] == '[') {
        // The name ends at the line's last ']': "[A]]" names "A]".
        size_t Close = 0;
        // A lead byte's trail byte is skipped, so a trail byte equal to ']' is not taken for the
        // bracket.
        for (size_t I = P + 1; I < Q; ++I) {
            if (Text[I] == ']')
                Close = I;
            else if (LeadPage && IsDbcsLeadByte(LeadPage, static_cast<unsigned char>(Text[I])))
                ++I;
        }
        if (Close) {
            Line.Kind = TLineKind::Section;
            // The name is trimmed, then cut at a NUL. Anything after the last ']' is ignored.
            Line.Name = CutAtNul(Trim(Text.substr(P + 1, Close - P - 1)));
            return Line;
        }
    }
    // The first '=' splits name from value: "a=b=c" names "a" with the value "b=c". A bracketed
    // header is tested first, so "[x=y]" is a section.
    for (size_t I = P; I < Q; ++I) {
        if (Text[I] == '=') {
            Line.Kind = TLineKind::Key;
            Line.Name = CutAtNul(Trim(Text.substr(P, I - P)));
            size_t V = I + 1;
            size_t W = Q;
            while (V < W && IsBlank(Text[V]))
                ++V;
            while (W > V && IsBlank(Text[W - 1]))
                --W;
            Line.ValueBegin = V;
            Line.ValueEnd = W;
            return Line;
        }
    }
    Line.Kind = TLineKind::Other;
    return Line;
}

// Codecs turn ANSI-page strings into the body's units and back. An ANSI body needs no conversion.
struct TAnsiCodec {
    using Char = char;
    static std::string FromAnsi(std::string_view S) { return std::string(S); }
    static std::string ToAnsi(std::string_view S) { return std::string(S); }
};

struct TUtf8Codec {
    using Char = char;
    static std::string FromAnsi(std::string_view S) { return AnsiToUtf8(S); }
    static std::string ToAnsi(std::string_view S) { return Utf8ToAnsi(S); }
};

struct TUtf16Codec {
    using Char = char16_t;
    static std::u16string FromAnsi(std::string_view S) { return AnsiToUtf16(S); }
    static std::string ToAnsi(std::u16string_view S) { return Utf16ToAnsi(S); }
};

// A caller's names are trimmed before conversion, as names read from the file are.
std::string_view TrimAnsi(std::string_view S) {
    return Trim(S);
}

} // namespace

// The interface that each encoding's engine implements.
class TProfileText::TEngine {
public:
    virtual ~TEngine() = default;
    virtual std::optional<std::string> ReadValue(std::string_view Section,
                                                 std::string_view Key) const = 0;
    virtual std::vector<std::string> SectionNames() const = 0;
    virtual std::vector<std::string> KeyNames(std::string_view Section) const = 0;
    virtual std::optional<TSplice> WriteValue(std::string_view Section, std::string_view Key,
                                              std::string_view Value) const = 0;
    virtual std::optional<TSplice> DeleteKey(std::string_view Section,
                                             std::string_view Key) const = 0;
    virtual std::optional<TSplice> DeleteSection(std::string_view Section) const = 0;
};

namespace {

// Body holds units of Char. Its positions become file byte offsets only in MakeSplice.
template <typename Codec> class TBodyEngine : public TProfileText::TEngine {
public:
    using Char = typename Codec::Char;
    using View = std::basic_string_view<Char>;
    using String = std::basic_string<Char>;

    // Body is the text after the byte-order mark, which takes Offset bytes.
    // BigEndian tells how UTF-16 units go back into bytes.
    TBodyEngine(View Body, size_t Offset, int LeadPage, bool BigEndian = false)
        : Body(Body), Offset(Offset), LeadPage(LeadPage), BigEndian(BigEndian) {}

    std::optional<std::string> ReadValue(std::string_view Section,
                                         std::string_view Key) const override {
        // Finds the key in the first matching section. The value is cut at a NUL, then loses one
        // pair of matching quotes around it: "\"x\"" reads as x, while "\"x" stays as it is.
        TFound Found = Find(Section, Key);
        if (!Found.Key)
            return std::nullopt;
        View Value = CutAtNul(
            Body.substr(Found.Key->ValueBegin, Found.Key->ValueEnd - Found.Key->ValueBegin));
        if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') &&
            Value.back() == Value.front())
            Value = Value.substr(1, Value.size() - 2);
        return Codec::ToAnsi(Value);
    }

    // Lists every named header in file order; a name that repeats is listed each time.
    std::vector<std::string> SectionNames() const override {
        std::vector<std::string> Names;
        for (size_t Pos = 0; Pos < Body.size();) {
            TLine<Char> Line = ParseLine(Body, Pos, LeadPage);
            // A section without a name is never listed.
            if (Line.Kind == TLineKind::Section && !Line.Name.empty())
                Names.push_back(Codec::ToAnsi(Line.Name));
            Pos = Line.End;
        }
        return Names;
    }

    // Lists keys of the first matching section only: the scan stops at the next header after it,
    // so a later section of the same name is never reached. Keys with empty names are listed too.
    std::vector<std::string> KeyNames(std::string_view Section) const override {
        std::vector<std::string> Names;
        String Wanted = Codec::FromAnsi(TrimAnsi(Section));
        bool Inside = false;
        for (size_t Pos = 0; Pos < Body.size();) {
            TLine<Char> Line = ParseLine(Body, Pos, LeadPage);
            Pos = Line.End;
            if (Line.Kind == TLineKind::Section) {
                if (Inside)
                    break;
                Inside = Same(Line.Name, Wanted);
            } else if (Inside && Line.Kind == TLineKind::Key) {
                Names.push_back(Codec::ToAnsi(Line.Name));
            }
        }
        return Names;
    }

    // Gives no splice when the key's raw value already equals Value, so an unchanged file is not
    // written.
    std::optional<TSplice> WriteValue(std::string_view Section, std::string_view Key,
                                      std::string_view Value) const override {
        TFound Found = Find(Section, Key);
        String NewValue = Codec::FromAnsi(Value);
        if (Found.Key) {
            size_t B = Found.Key->ValueBegin;
            size_t E = Found.Key->ValueEnd;
            if (Body.substr(B, E - B) == View(NewValue))
                return std::nullopt;
            // Only the value's trimmed range is replaced. The name, the blanks around '=' and any
            // trailing blanks stay.
            return MakeSplice(B, E, NewValue);
        }
        // A new key is written as the trimmed name, '=', the value and the file's own line ending.
        String Eol = LineEnding();
        String KeyLine = Codec::FromAnsi(TrimAnsi(Key));
        KeyLine += Char('=');
        KeyLine += NewValue;
        KeyLine += Eol;
        // When the insertion point is the end of a last line that lacks an ending, one is added
        // before the new key.
        if (Found.SectionFound) {
            // Right after the section's last line that is neither blank nor a comment.
            String Text = EndsWithoutEol(Found.InsertAt) ? Eol + KeyLine : KeyLine;
            return MakeSplice(Found.InsertAt, Found.InsertAt, Text);
        }
        // Without the section, a header and the key are appended at the body's end. For the body
        // "[a]\nx=1", writing key y = 2 in section b gives "\n[b]\ny=2\n".
        String Text;
        if (!Body.empty() && EndsWithoutEol(Body.size()))
            Text += Eol;
        Text += Char('[');
        Text += Codec::FromAnsi(TrimAnsi(Section));
        Text += Char(']');
        Text += Eol;
        Text += KeyLine;
        return MakeSplice(Body.size(), Body.size(), Text);
    }

    // Removes the whole line of the first matching key, including its ending.
    std::optional<TSplice> DeleteKey(std::string_view Section,
                                     std::string_view Key) const override {
        TFound Found = Find(Section, Key);
        if (!Found.Key)
            return std::nullopt;
        return MakeSplice(Found.Key->Begin, Found.Key->End, String());
    }

    // Removes everything from the first matching header up to the next header of any name, or to
    // the body's end; comments and blank lines inside go with it. Later sections of the same name
    // stay.
    std::optional<TSplice> DeleteSection(std::string_view Section) const override {
        String Wanted = Codec::FromAnsi(TrimAnsi(Section));
        std::optional<size_t> Begin;
        for (size_t Pos = 0; Pos < Body.size();) {
            TLine<Char> Line = ParseLine(Body, Pos, LeadPage);
            if (Line.Kind == TLineKind::Section) {
                if (Begin)
                    return MakeSplice(*Begin, Line.Begin, String());
                if (Same(Line.Name, Wanted))
                    Begin = Line.Begin;
            }
            Pos = Line.End;
        }
        if (Begin)
            return MakeSplice(*Begin, Body.size(), String());
        return std::nullopt;
    }

private:
    struct TFound {
        // SectionFound and InsertAt describe the first matching section; Key is its first matching
        // key line, if any.
        bool SectionFound = false;
        size_t InsertAt = 0; // after the section's last content line
        std::optional<TLine<Char>> Key;
    };

    // Finds the first header matching Section, then looks for Key within that section; the search
    // ends at the next header.
    TFound Find(std::string_view Section, std::string_view Key) const {
        TFound Found;
        String WantedSection = Codec::FromAnsi(TrimAnsi(Section));
        String WantedKey = Codec::FromAnsi(TrimAnsi(Key));
        // Until the section is found only the headers that may name it matter.
        Char First = 0;
        // First is the section's first character, upper-cased, when it is ASCII, so that
        // NextHeader can skip headers that cannot match. A non-ASCII start leaves it 0, and every
        // header is visited.
        if (!WantedSection.empty() &&
            static_cast<std::make_unsigned_t<Char>>(WantedSection[0]) < 0x80)
            First = WantedSection[0] >= 'a' && WantedSection[0] <= 'z'
                        ? static_cast<Char>(WantedSection[0] - 32)
                        : WantedSection[0];
        size_t Pos = NextHeader(0, First);
        while (Pos < Body.size()) {
            TLine<Char> Line = ParseLine(Body, Pos, LeadPage);
            // Before the section is found, the scan jumps from header to header; after that, it
            // walks line by line.
            Pos = Found.SectionFound ? Line.End : NextHeader(Line.End, First);
            if (Line.Kind == TLineKind::Section) {
                if (Found.SectionFound)
                    break;
                if (Same(Line.Name, WantedSection)) {
                    Found.SectionFound = true;
                    // InsertAt starts right after the header, for a section with no content lines.
                    Found.InsertAt = Line.End;
                    // Pos was set to the next candidate header, which would skip the section's
                    // keys, so it goes back to the line after this header.
                    Pos = Line.End;
                }
                continue;
            }
            // Blank lines and comments do not move InsertAt, so a new key goes before the comments
            // that trail a section.
            if (!Found.SectionFound || Line.Kind == TLineKind::Blank ||
                Line.Kind == TLineKind::Comment)
                continue;
            Found.InsertAt = Line.End;
            if (Line.Kind == TLineKind::Key && Same(Line.Name, WantedKey)) {
                Found.Key = Line;
                break;
            }
        }
        return Found;
    }

    // The start of the next line at or after From (itself a line start) whose
    // first character other than blanks is '['; the body's size when none.
    // With First (an upper-case ASCII letter or other ASCII character), only
    // headers whose name starts with it, in either case, are wanted.
    size_t NextHeader(size_t From, Char First = 0) const {
        // Each '[' found is a candidate only if it is the first non-blank character on its line.
        size_t Hit = From;
        for (;; ++Hit) {
            if (Hit >= Body.size())
                return Body.size();
            if constexpr (sizeof(Char) == 1) {
                const void* Found = std::memchr(Body.data() + Hit, '[', Body.size() - Hit);
                if (!Found)
                    return Body.size();
                Hit = static_cast<size_t>(static_cast<const char*>(Found) - Body.data());
            } else {
                while (Hit < Body.size() && Body[Hit] != '[')
                    ++Hit;
                if (Hit == Body.size())
                    return Hit;
            }
            size_t Start = Hit;
            // Walks back over blanks. The '[' counts only when the walk reaches From or a line
            // ending: "x=[y" is skipped, while "  [y]" returns the start of its line.
            while (Start > From && IsBlank(Body[Start - 1]))
                --Start;
            if (Start != From && Body[Start - 1] != '\n' && Body[Start - 1] != '\r')
                continue;
            // The first non-blank character after '[' is compared upper-cased. With First 'A',
            // both "[abc]" and "[ Abc]" are returned, but "[bcd]" is not.
            if (First) {
                size_t Name = Hit + 1;
                while (Name < Body.size() && IsBlank(Body[Name]))
                    ++Name;
                Char C = Name < Body.size() ? Body[Name] : Char(0);
                if (C >= 'a' && C <= 'z')
                    C = static_cast<Char>(C - 32);
                if (C != First)
                    continue;
            }
            return Start;
        }
    }

    // True when the unit before Pos is not a line ending, so text inserted at Pos must begin with
    // one; false at 0.
    bool EndsWithoutEol(size_t Pos) const {
        return Pos > 0 && Body[Pos - 1] != '\n' && Body[Pos - 1] != '\r';
    }

    // The file's own line ending: its first one; CRLF when it has none.
    String LineEnding() const {
        for (size_t I = 0; I < Body.size(); ++I) {
            if (Body[I] == '\n')
                return String(1, Char('\n'));
            if (Body[I] == '\r') {
                if (I + 1 < Body.size() && Body[I + 1] == '\n')
                    return String{Char('\r'), Char('\n')};
                return String(1, Char('\r'));
            }
        }
        return String{Char('\r'), Char('\n')};
    }

    // Body units become file byte offsets: in a UTF-16 body behind its 2-byte mark, units 3 to 5
    // become bytes 8 to 12. Text is written in the file's own encoding, with UTF-16 units in the
    // mark's byte order.
    TSplice MakeSplice(size_t Begin, size_t End, const String& Text) const {
        TSplice Splice;
        Splice.Begin = Offset + Begin * sizeof(Char);
        Splice.End = Offset + End * sizeof(Char);
        if constexpr (sizeof(Char) == 1) {
            Splice.Bytes = Text;
        } else {
            Splice.Bytes.reserve(Text.size() * 2);
            for (Char C : Text) {
                char Low = static_cast<char>(C & 0xFF);
                char High = static_cast<char>(C >> 8);
                Splice.Bytes += BigEndian ? High : Low;
                Splice.Bytes += BigEndian ? Low : High;
            }
        }
        return Splice;
    }

    bool Same(View A, View B) const { return SameName(A, B, LeadPage); }

    View Body;
    size_t Offset;
    int LeadPage;
    bool BigEndian;
};

struct TUnitStorage {
    std::u16string Units;
};

// A UTF-16 file: the body after the two-byte mark is decoded into storage of
// the engine's own, which is built before the engine that views it. A stray
// last byte is no unit.
class TUtf16Engine : private TUnitStorage, public TBodyEngine<TUtf16Codec> {
public:
    // Views the decoded units, with the 2-byte mark as its offset and no lead-byte page.
    TUtf16Engine(std::string_view FileBytes, bool BigEndian)
        : TUnitStorage{Decode(FileBytes, BigEndian)}, TBodyEngine(Units, 2, 0, BigEndian) {}

private:
    static std::u16string Decode(std::string_view FileBytes, bool BigEndian) {
        // There are (size - 2) / 2 units: a 7-byte file gives 2, and its last byte is dropped.
        std::u16string Decoded((FileBytes.size() - 2) / 2, u'\0');
        for (size_t I = 0; I < Decoded.size(); ++I) {
            unsigned char First = static_cast<unsigned char>(FileBytes[2 + 2 * I]);
            unsigned char Second = static_cast<unsigned char>(FileBytes[3 + 2 * I]);
            // In big-endian order the first byte is the high one, so the bytes 00 41 give U+0041;
            // in little-endian order they give U+4100.
            Decoded[I] =
                static_cast<char16_t>(BigEndian ? First << 8 | Second : Second << 8 | First);
        }
        return Decoded;
    }
};

} // namespace

TProfileText::TProfileText(std::string_view FileBytes) {
    // FF FE marks little-endian UTF-16, FE FF big-endian, and EF BB BF UTF-8. Anything else is
    // read in the system's ANSI page.
    if (FileBytes.starts_with("\xFF\xFE") || FileBytes.starts_with("\xFE\xFF")) {
        Engine = std::make_unique<TUtf16Engine>(FileBytes, FileBytes[0] == '\xFE');
    } else if (FileBytes.starts_with("\xEF\xBB\xBF")) {
        Engine = std::make_unique<TBodyEngine<TUtf8Codec>>(FileBytes.substr(3), 3, 0);
    } else {
        int Page = AnsiCodePage();
        // Lead-byte handling applies only to a double-byte ANSI page.
        int LeadPage = IsDoubleBytePage(Page) ? Page : 0;
        Engine = std::make_unique<TBodyEngine<TAnsiCodec>>(FileBytes, 0, LeadPage);
    }
}

// Defined here, where TEngine is complete, so that the unique_ptr can delete it.
TProfileText::~TProfileText() = default;

std::optional<std::string> TProfileText::ReadValue(std::string_view Section,
                                                   std::string_view Key) const {
    // Each call forwards to the engine chosen at construction.
    return Engine->ReadValue(Section, Key);
}

std::vector<std::string> TProfileText::SectionNames() const {
    return Engine->SectionNames();
}

std::vector<std::string> TProfileText::KeyNames(std::string_view Section) const {
    return Engine->KeyNames(Section);
}

std::optional<TSplice> TProfileText::WriteValue(std::string_view Section, std::string_view Key,
                                                std::string_view Value) const {
    return Engine->WriteValue(Section, Key, Value);
}

std::optional<TSplice> TProfileText::DeleteKey(std::string_view Section,
                                               std::string_view Key) const {
    return Engine->DeleteKey(Section, Key);
}

std::optional<TSplice> TProfileText::DeleteSection(std::string_view Section) const {
    return Engine->DeleteSection(Section);
}
