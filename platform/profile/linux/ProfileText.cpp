#include "platform/profile/linux/ProfileText.h"

#include "platform/system/SysUtils.h"
#include "platform/text/CodePage.h"
#include "platform/text/TextRules.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// A line without '=' (nor comment nor header) is a key without a value: it
// is never listed, reads as absent, hides a later key of its name, and a
// write gives it its value, as Wine has it.
enum class TLineKind { Blank, Comment, Section, Key, NoValue };

template <typename Char> bool IsEol(Char C) {
    return C == '\n' || C == '\r';
}

// A name or a value ends at its first NUL.
template <typename Char> std::basic_string_view<Char> CutAtNul(std::basic_string_view<Char> Text) {
    size_t Nul = Text.find(Char(0));
    return Nul == Text.npos ? Text : Text.substr(0, Nul);
}

// Names match without regard to case for the ASCII letters only, unit by
// unit. In a double-byte code page a trail byte is taken as it is: it may
// look like a letter without being one.
template <typename Char>
bool SameName(std::basic_string_view<Char> A, std::basic_string_view<Char> B, int LeadPage) {
    if (!LeadPage)
        return SameAsciiBlind(A, B);
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I) {
        Char X = A[I];
        Char Y = B[I];
        if (IsDbcsLeadByte(LeadPage, static_cast<unsigned char>(X))) {
            if (X != Y || I + 1 >= A.size() || A[I + 1] != B[I + 1])
                return false;
            ++I;
            continue;
        }
        if (FoldAscii(X) != FoldAscii(Y))
            return false;
    }
    return true;
}

// A name asked for loses line breaks around it too, which no line of the
// file can hold, as Wine's reading does.
bool IsAskedBlank(char C) {
    return IsProfileBlank(C) || C == '\r' || C == '\n';
}

// One line: where it lies in the file (in code units from the start of the
// text) and what it is. Name and Value view the scanner's buffer and hold
// until the scanner moves on.
template <typename Char> struct TLine {
    size_t Begin = 0; // first unit of the line
    size_t End = 0;   // after the line ending
    bool HasEol = false;
    TLineKind Kind = TLineKind::Blank;
    std::basic_string_view<Char> Name;
    std::basic_string_view<Char> Value; // blanks around it dropped
    size_t ValueBegin = 0;              // for a key without a value, the end of its text
    bool HasValue = false;              // the line holds an equals sign
};

// Classifies a line's content (its ending left out). LeadPage is the
// double-byte code page of an ANSI file (0 otherwise), whose trail bytes may
// look like ']'.
template <typename Char>
void ClassifyLine(std::basic_string_view<Char> Text, int LeadPage, TLine<Char>& Line) {
    size_t Q = Text.size();
    size_t P = Q - TrimLeft(Text, IsProfileBlank).size();
    if (P == Q)
        return;
    if (Text[P] == '[') {
        // The name ends at the line's last ']': "[A]]" names "A]".
        size_t Close = 0;
        for (size_t I = P + 1; I < Q; ++I) {
            if (Text[I] == ']')
                Close = I;
            else if (LeadPage && IsDbcsLeadByte(LeadPage, static_cast<unsigned char>(Text[I])))
                ++I;
        }
        if (Close) {
            Line.Kind = TLineKind::Section;
            Line.Name = CutAtNul(Trim(Text.substr(P + 1, Close - P - 1), IsProfileBlank));
            return;
        }
    }
    // A comment is read as a key named with its ';' (which Wine finds by that
    // name, though it never lists it), and is never where a new key goes.
    bool Comment = Text[P] == ';';
    size_t Equals = Text.find(Char('='), P);
    Line.HasValue = Equals != Text.npos;
    if (!Line.HasValue) {
        Line.Kind = Comment ? TLineKind::Comment : TLineKind::NoValue;
        Line.Name = CutAtNul(TrimRight(Text.substr(P), IsProfileBlank));
        Line.ValueBegin += Text.size(); // where its '=' would go
        return;
    }
    Line.Kind = Comment ? TLineKind::Comment : TLineKind::Key;
    Line.Name = CutAtNul(Trim(Text.substr(P, Equals - P), IsProfileBlank));
    // The value, a suffix of the line once its leading blanks are dropped.
    std::basic_string_view<Char> Value = TrimLeft(Text.substr(Equals + 1), IsProfileBlank);
    Line.Value = TrimRight(Value, IsProfileBlank);
    Line.ValueBegin += Text.size() - Value.size();
}

// A UTF-8 character that the text's end cuts short: Wine decodes the whole
// file at once and takes every byte from the character's first to the end
// for one bad unit. The reader hands out that unit (a byte that starts no
// character) in their place.
struct TCutTail {
    size_t UnitAt = 0; // the bad unit's place, the last of the text
    size_t Bytes = 0;  // the bytes of the file it stands for
};

// Code units from a byte source: bytes as they are, or UTF-16 pairs in the
// file's byte order. Head holds bytes already taken from the source (after
// the byte-order mark). A stray last byte is a unit of its own, its value
// that of the byte, as Wine reads it. Of UTF-8 text (Utf8), a character cut
// short by the end is read as TCutTail says.
template <typename Char> class TUnitReader {
public:
    TUnitReader(TByteSource& ASource, std::string_view AHead, bool ABigEndian, bool AUtf8 = false)
        : Source(ASource), Head(AHead), BigEndian(ABigEndian), Utf8(AUtf8) {}

    size_t Read(Char* Into, size_t Room) {
        if constexpr (sizeof(Char) == 1) {
            return Utf8 ? ReadHeldBack(Into, Room) : ReadBytes(Into, Room);
        } else {
            std::vector<char>& Stage =
                SharedBuffer<char, TBufferUse::ProfileStage>(std::min(Room * 2, StreamChunkBytes));
            size_t Want = std::min(Room * 2, Stage.size());
            size_t N = 0;
            if (Carry) {
                Stage[N++] = *Carry;
                Carry.reset();
            }
            while (!Head.empty() && N < Want) {
                Stage[N++] = Head.front();
                Head.remove_prefix(1);
            }
            while (N < 2) {
                size_t Got = Source.Read(Stage.data() + N, Want - N);
                if (Got == 0) {
                    if (N == 0)
                        return 0;
                    Stray = static_cast<unsigned char>(Stage[0]);
                    Into[0] = *Stray;
                    return 1;
                }
                N += Got;
            }
            size_t Units = N / 2;
            for (size_t I = 0; I < Units; ++I)
                Into[I] = Utf16Unit(Stage[2 * I], Stage[2 * I + 1], BigEndian);
            if (N % 2)
                Carry = Stage[N - 1];
            return Units;
        }
    }

    // The units a buffer needs for the whole text, up to a chunk's worth.
    size_t BufferUnits() const {
        return std::min(ChunkBytesFor(Source) + Head.size(), StreamChunkBytes) / sizeof(Char);
    }
    // The stray last byte, once the end has been read.
    std::optional<Char> StrayUnit() const { return Stray; }
    // The character cut short by the end, once the end has been read.
    std::optional<TCutTail> CutTail() const { return Cut; }

private:
    size_t ReadBytes(char* Into, size_t Room) {
        if (!Head.empty()) {
            size_t N = std::min(Room, Head.size());
            std::memcpy(Into, Head.data(), N);
            Head.remove_prefix(N);
            return N;
        }
        return Source.Read(Into, Room);
    }

    // The last bytes read are held back until the end is known, as many as
    // a cut character can have.
    static constexpr size_t HeldBytes = 3;

    size_t ReadHeldBack(char* Into, size_t Room) {
        while (!Ended && Held.size() <= HeldBytes) {
            size_t Have = Held.size();
            size_t Got;
            if (Room > Have) {
                std::memcpy(Into, Held.data(), Have);
                Got = ReadBytes(Into + Have, Room - Have);
                size_t Total = Have + Got;
                size_t Keep = std::min(Total, HeldBytes);
                if (Got > 0 && Total > Keep) {
                    Held.assign(Into + Total - Keep, Keep);
                    Handed += Total - Keep;
                    return Total - Keep;
                }
                Held.assign(Into, Total);
            } else {
                char More[HeldBytes + 1];
                Got = ReadBytes(More, sizeof More);
                Held.append(More, Got);
            }
            if (Got == 0) {
                Ended = true;
                CutAtEnd();
            }
        }
        size_t N = std::min(Room, Ended ? Held.size() : Held.size() - HeldBytes);
        std::memcpy(Into, Held.data(), N);
        Held.erase(0, N);
        Handed += N;
        return N;
    }

    void CutAtEnd() {
        for (size_t P = 0; P < Held.size(); ++P) {
            if (size_t Length = Utf8Length(static_cast<unsigned char>(Held[P]));
                Length && P + Length > Held.size()) {
                Cut = TCutTail{Handed + P, Held.size() - P};
                Held.resize(P);
                Held += '\xFF';
                return;
            }
        }
    }

    TByteSource& Source;
    std::string_view Head;
    bool BigEndian;
    bool Utf8;
    std::optional<char> Carry;
    std::optional<Char> Stray;
    std::string Held;
    size_t Handed = 0; // units handed out
    bool Ended = false;
    std::optional<TCutTail> Cut;
};

// The lines of a text, read through the thread's buffer: only the lines not
// yet handed out, and the one being read, are held.
//
// The registry reader has a scanner of the same shape (RegistryFile.cpp),
// kept apart on purpose: this one reads units of the file's encoding (bytes,
// or UTF-16 code units), ends a line at CRLF, LF or a lone CR and passes over
// sections by the folded first letter of their name, where the registry's
// lines are bytes, end only at LF, and its headers are turned down on their
// escaped raw bytes. One scanner for both would take each of these as a
// parameter on the hottest loops of both readers.
template <typename Char> class TLineScanner {
public:
    using View = std::basic_string_view<Char>;
    using String = std::basic_string<Char>;
    static constexpr size_t ChunkUnits = StreamChunkBytes / sizeof(Char);

    TLineScanner(TUnitReader<Char>& AReader, int ALeadPage)
        : Reader(AReader), LeadPage(ALeadPage),
          Buffer(SharedBuffer<Char, TBufferUse::ProfileLines>(AReader.BufferUnits())) {}
    ~TLineScanner() { ReleaseLarger(Buffer, ChunkUnits); }
    TLineScanner(const TLineScanner&) = delete;
    TLineScanner& operator=(const TLineScanner&) = delete;

    // The next line; false at the end of the text.
    bool Next(TLine<Char>& Line) {
        size_t Looked = 0; // units after Pos already known to hold no line ending
        for (;;) {
            if (Pos == Filled && !Fill())
                return false;
            size_t Eol = FindEol(Pos + Looked);
            // A CR at the buffer's end may be the first half of a CRLF.
            bool Complete =
                Eol < Filled ? (Buffer[Eol] == '\n' || Eol + 1 < Filled || AtEnd) : AtEnd;
            if (!Complete) {
                Looked = Eol - Pos;
                Fill();
                continue;
            }
            size_t After = Eol;
            if (Eol < Filled)
                After += Buffer[Eol] == '\r' && Eol + 1 < Filled && Buffer[Eol + 1] == '\n' ? 2 : 1;
            Line = TLine<Char>();
            Line.Begin = Base + Pos;
            Line.End = Base + After;
            Line.HasEol = Eol < Filled;
            Line.ValueBegin = Line.Begin;
            ClassifyLine(View(Buffer.data() + Pos, Eol - Pos), LeadPage, Line);
            Pos = After;
            return true;
        }
    }

    // Moves to the next line whose first character other than blanks is '['
    // and, with First (an upper-case ASCII letter or other ASCII character),
    // whose name starts with it in either case; false when there is none.
    // Only the line starts matter, so the lines passed over are never held.
    bool SkipToHeader(Char First) {
        size_t Looked = 0;
        for (;;) {
            if (Pos == Filled && !Fill())
                return false;
            size_t Hit = Find(Char('['), Pos + Looked);
            if (Hit == Filled) {
                if (AtEnd) {
                    Pos = Filled;
                    return false;
                }
                DropPassedOver();
                Looked = Filled - Pos;
                Fill();
                continue;
            }
            size_t Start = Hit;
            while (Start > Pos && IsProfileBlank(Buffer[Start - 1]))
                --Start;
            if (Start == Pos ? MidLine : !IsEol(Buffer[Start - 1])) {
                Looked = Hit + 1 - Pos;
                continue;
            }
            if (First) {
                size_t Name = Hit + 1;
                while (Name < Filled && IsProfileBlank(Buffer[Name]))
                    ++Name;
                if (Name == Filled && !AtEnd) {
                    // The name goes on beyond the buffer: read on, and look again.
                    Pos = Start;
                    MidLine = false;
                    Looked = 0;
                    Fill();
                    continue;
                }
                Char C = Name < Filled ? FoldAscii(Buffer[Name]) : Char(0);
                if (C != First) {
                    Looked = Hit + 1 - Pos;
                    continue;
                }
            }
            Pos = Start;
            MidLine = false;
            return true;
        }
    }

    // The text's first line ending; CRLF when it has none. Known once the
    // first line has been read past.
    String FirstLineEnding() const {
        switch (FirstEol) {
        case TEol::Lf:
            return String(1, Char('\n'));
        case TEol::Cr:
        case TEol::PendingCr:
            return String(1, Char('\r'));
        default:
            return String{Char('\r'), Char('\n')};
        }
    }
    // At the end: the text's length in units, and whether its last line has
    // an ending.
    size_t Size() const { return Base + Filled; }
    bool EndsWithEol() const { return Size() == 0 || IsEol(LastUnit); }
    // The text's last unit when it is a stray byte, once it has been read.
    std::optional<Char> StrayUnit() const {
        if constexpr (sizeof(Char) == 1)
            return std::nullopt;
        else
            return Reader.StrayUnit();
    }
    std::optional<TCutTail> CutTail() const { return Reader.CutTail(); }

private:
    size_t Find(Char C, size_t From) const {
        if constexpr (sizeof(Char) == 1) {
            const void* Hit = std::memchr(Buffer.data() + From, C, Filled - From);
            return Hit ? static_cast<size_t>(static_cast<const Char*>(Hit) - Buffer.data())
                       : Filled;
        } else {
            while (From < Filled && Buffer[From] != C)
                ++From;
            return From;
        }
    }

    // The first CR or LF at or after From; Filled when none.
    size_t FindEol(size_t From) const {
        if constexpr (sizeof(Char) == 1) {
            // Both terminators are searched for; the nearer one ends the line.
            const Char* Data = Buffer.data();
            const void* Lf = std::memchr(Data + From, '\n', Filled - From);
            size_t Limit = Lf ? static_cast<const Char*>(Lf) - Data : Filled;
            const void* Cr = std::memchr(Data + From, '\r', Limit - From);
            return Cr ? static_cast<const Char*>(Cr) - Data : Limit;
        } else {
            while (From < Filled && !IsEol(Buffer[From]))
                ++From;
            return From;
        }
    }

    // Moves what is not yet handed out to the front (the buffer grows when
    // one line fills it) and reads more; false at the end.
    bool Fill() {
        if (AtEnd)
            return false;
        if (Pos == 0 && Filled == Buffer.size() && Buffer.size() * sizeof(Char) >= HeldLineBytes)
            throw EInOutError("A line longer than " + std::to_string(HeldLineBytes >> 20) +
                              " MiB, more than a line of an initialization file holds, was "
                              "found; the file is neither read nor changed");
        Base += MakeRoom(Buffer, Pos, Filled);
        size_t N = Reader.Read(Buffer.data() + Filled, Buffer.size() - Filled);
        if (N == 0) {
            AtEnd = true;
            return false;
        }
        if (FirstEol == TEol::Unknown || FirstEol == TEol::PendingCr)
            NoteFirstEol(Filled, Filled + N);
        Filled += N;
        LastUnit = Buffer[Filled - 1];
        return true;
    }

    // Notes the first line ending in the units just read.
    void NoteFirstEol(size_t From, size_t To) {
        if (FirstEol == TEol::PendingCr) {
            FirstEol = Buffer[From] == '\n' ? TEol::CrLf : TEol::Cr;
            return;
        }
        for (size_t I = From; I < To; ++I) {
            if (Buffer[I] == '\n') {
                FirstEol = TEol::Lf;
                return;
            }
            if (Buffer[I] == '\r') {
                FirstEol = I + 1 == To             ? TEol::PendingCr
                           : Buffer[I + 1] == '\n' ? TEol::CrLf
                                                   : TEol::Cr;
                return;
            }
        }
    }

    // Lets go of what the search for a header has passed over: the lines that
    // end in the buffer (short of a CR at its very end, which may be the first
    // half of a CRLF), and the line that goes on beyond it once it holds more
    // than blanks, since it holds no '[' so far and so is no header.
    void DropPassedOver() {
        size_t Cut = Filled;
        if (Cut > Pos && Buffer[Cut - 1] == '\r')
            --Cut;
        size_t LineStart = Cut;
        while (LineStart > Pos && !IsEol(Buffer[LineStart - 1]))
            --LineStart;
        if (LineStart > Pos) {
            Pos = LineStart;
            MidLine = false;
        }
        if (!std::all_of(Buffer.begin() + static_cast<std::ptrdiff_t>(Pos),
                         Buffer.begin() + static_cast<std::ptrdiff_t>(Cut), IsProfileBlank)) {
            Pos = Cut;
            MidLine = true;
        }
    }

    enum class TEol { Unknown, PendingCr, Lf, Cr, CrLf };

    TUnitReader<Char>& Reader;
    int LeadPage;
    std::vector<Char>& Buffer;
    size_t Pos = 0;    // where the next line starts
    size_t Filled = 0; // units in the buffer
    size_t Base = 0;   // the text's unit at Buffer[0]
    bool AtEnd = false;
    bool MidLine = false; // Pos is inside a line that is no header
    TEol FirstEol = TEol::Unknown;
    Char LastUnit = 0;
};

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

// The lookups and edits, in one pass over the lines of a text in the code
// units of Codec.
template <typename Codec> class TPass {
public:
    using Char = typename Codec::Char;
    using View = std::basic_string_view<Char>;
    using String = std::basic_string<Char>;

    // Offset is the size of the byte-order mark; BigEndian tells how UTF-16
    // units go back into bytes.
    TPass(TLineScanner<Char>& ALines, size_t AOffset, int ALeadPage, bool ABigEndian,
          TProfileScan AScan)
        : Lines(ALines), Offset(AOffset), LeadPage(ALeadPage), BigEndian(ABigEndian), Scan(AScan) {}

    std::optional<std::string> ReadValue(std::string_view Section, std::string_view Key,
                                         TQuotes Quotes = TQuotes::Removed) {
        TFound Found = Find(Section, Key);
        if (!Found.KeyFound || !Found.HasValue)
            return std::nullopt;
        View Value = CutAtNul(View(Found.Value));
        if (Quotes == TQuotes::Removed && Value.size() >= 2 &&
            (Value.front() == '"' || Value.front() == '\'') && Value.back() == Value.front())
            Value = Value.substr(1, Value.size() - 2);
        return Codec::ToAnsi(Value);
    }

    std::vector<std::string> SectionNames() {
        std::vector<std::string> Names;
        TLine<Char> Line;
        while (SkipToHeader(0) && Lines.Next(Line))
            // A section without a name is never listed.
            if (Line.Kind == TLineKind::Section && !Line.Name.empty())
                Names.push_back(Codec::ToAnsi(Line.Name));
        return Names;
    }

    std::vector<std::string> KeyNames(std::string_view Section) {
        // A key list takes the section's name as it is given, as Wine's does.
        std::vector<std::string> Names;
        String Wanted = Codec::FromAnsi(Section);
        bool Inside = Wanted.empty();
        TLine<Char> Line;
        while ((Inside || SkipToHeader(0)) && Lines.Next(Line)) {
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

    std::optional<TSplice> WriteValue(std::string_view Section, std::string_view Key,
                                      std::string_view Value) {
        TFound Found = Find(Section, Key);
        // The value loses the blanks around it, as Wine writes it.
        String NewValue = Codec::FromAnsi(Trim(Value, IsProfileBlank));
        if (Found.KeyFound && !Found.HasValue)
            return MakeSplice(Found.ValueBegin, Found.ValueBegin, Char('=') + NewValue);
        if (Found.KeyFound) {
            if (Found.Value == NewValue)
                return std::nullopt;
            return MakeSplice(Found.ValueBegin, Found.ValueBegin + Found.Value.size(), NewValue);
        }
        String Eol = Lines.FirstLineEnding();
        // A new name loses only its leading blanks, as Wine writes it.
        String KeyLine = Codec::FromAnsi(TrimLeft(Key, IsProfileBlank));
        KeyLine += Char('=');
        KeyLine += NewValue;
        KeyLine += Eol;
        if (Found.SectionFound) {
            // Right after the section's last line that is neither blank nor a comment.
            String Text = Found.InsertAfterEol ? KeyLine : Eol + KeyLine;
            return MakeSplice(Found.InsertAt, Found.InsertAt, Text);
        }
        // The whole text has been read.
        String Text;
        if (!Lines.EndsWithEol())
            Text += Eol;
        Text += Char('[');
        Text += Codec::FromAnsi(TrimLeft(Section, IsProfileBlank));
        Text += Char(']');
        Text += Eol;
        Text += KeyLine;
        return MakeSplice(Lines.Size(), Lines.Size(), Text);
    }

    std::optional<TSplice> DeleteKey(std::string_view Section, std::string_view Key) {
        TFound Found = Find(Section, Key, TNames::AsGiven);
        if (!Found.KeyFound)
            return std::nullopt;
        return MakeSplice(Found.KeyBegin, Found.KeyEnd, String());
    }

    std::optional<TSplice> DeleteSection(std::string_view Section) {
        // A delete takes the name as it is given.
        String Wanted = Codec::FromAnsi(Section);
        std::optional<size_t> Begin;
        if (Wanted.empty())
            Begin = 0;
        TLine<Char> Line;
        while (SkipToHeader(0) && Lines.Next(Line)) {
            if (Line.Kind != TLineKind::Section)
                continue;
            if (Begin)
                return Line.Begin > *Begin ? std::optional(MakeSplice(*Begin, Line.Begin, String()))
                                           : std::nullopt;
            if (Same(Line.Name, Wanted))
                Begin = Line.Begin;
        }
        if (Begin && Lines.Size() > *Begin)
            return MakeSplice(*Begin, Lines.Size(), String());
        return std::nullopt;
    }

private:
    struct TFound {
        bool SectionFound = false;
        size_t InsertAt = 0; // after the section's last content line
        bool InsertAfterEol = true;
        bool KeyFound = false;
        bool HasValue = true;
        size_t KeyBegin = 0;
        size_t KeyEnd = 0;
        size_t ValueBegin = 0;
        String Value;
    };

    // Reads and writes drop the blanks around the names asked for; a delete
    // takes them as they are given, as Wine's does.
    enum class TNames { Trimmed, AsGiven };

    // The lines before the first section make a section without a name,
    // which always comes first.
    TFound Find(std::string_view Section, std::string_view Key, TNames Names = TNames::Trimmed) {
        TFound Found;
        if (Names == TNames::Trimmed) {
            Section = Trim(Section, IsAskedBlank);
            Key = Trim(Key, IsAskedBlank);
        }
        String WantedSection = Codec::FromAnsi(Section);
        String WantedKey = Codec::FromAnsi(Key);
        Found.SectionFound = WantedSection.empty();
        // Until the section is found only the headers that may name it matter.
        Char First = 0;
        if (!WantedSection.empty() &&
            static_cast<std::make_unsigned_t<Char>>(WantedSection[0]) < 0x80)
            First = FoldAscii(WantedSection[0]);
        TLine<Char> Line;
        while ((Found.SectionFound || SkipToHeader(First)) && Lines.Next(Line)) {
            if (Line.Kind == TLineKind::Section) {
                if (Found.SectionFound)
                    break;
                if (Same(Line.Name, WantedSection)) {
                    Found.SectionFound = true;
                    Found.InsertAt = Line.End;
                    Found.InsertAfterEol = Line.HasEol;
                }
                continue;
            }
            if (!Found.SectionFound || Line.Kind == TLineKind::Blank)
                continue;
            if (Line.Kind != TLineKind::Comment) {
                Found.InsertAt = Line.End;
                Found.InsertAfterEol = Line.HasEol;
            }
            if (Same(Line.Name, WantedKey)) {
                Found.KeyFound = true;
                Found.HasValue = Line.HasValue;
                Found.KeyBegin = Line.Begin;
                Found.KeyEnd = Line.End;
                Found.ValueBegin = Line.ValueBegin;
                Found.Value = String(Line.Value);
                break;
            }
        }
        return Found;
    }

    TSplice MakeSplice(size_t Begin, size_t End, const String& Text) const {
        TSplice Splice;
        Splice.Begin = Offset + Begin * sizeof(Char);
        Splice.End = Offset + End * sizeof(Char);
        if constexpr (sizeof(Char) == 1) {
            Splice.Bytes = Text;
            // The bad unit at the end stands for the bytes of a cut character.
            // Text that goes after it writes it whole first, as the U+FFFD it
            // is read as: the bytes it took would otherwise come back.
            if (std::optional<TCutTail> Cut = Lines.CutTail()) {
                if (Begin > Cut->UnitAt) {
                    Splice.Begin = Offset + Cut->UnitAt;
                    Splice.Bytes.insert(0, "\xEF\xBF\xBD");
                }
                if (End > Cut->UnitAt)
                    Splice.End = Offset + Cut->UnitAt + Cut->Bytes;
            }
        } else {
            // A stray last byte is one byte of the file; text that goes after
            // it writes it whole first, so that the units after it line up.
            String Units = Text;
            if (std::optional<Char> Stray = Lines.StrayUnit()) {
                size_t StrayAt = Lines.Size() - 1;
                if (Begin > StrayAt) {
                    Units.insert(Units.begin(), *Stray);
                    Begin = StrayAt;
                }
                Splice.Begin = Offset + Begin * 2;
                if (End > StrayAt)
                    Splice.End = Offset + StrayAt * 2 + 1;
            }
            AppendUtf16Bytes(Splice.Bytes, Units, BigEndian);
        }
        return Splice;
    }

    bool Same(View A, View B) const { return SameName(A, B, LeadPage); }

    // Moves to the next line that may be the header wanted (see
    // TLineScanner::SkipToHeader); read plain, every line may be.
    bool SkipToHeader(Char First) {
        return Scan == TProfileScan::Plain || Lines.SkipToHeader(First);
    }

    TLineScanner<Char>& Lines;
    size_t Offset;
    int LeadPage;
    bool BigEndian;
    TProfileScan Scan;
};

// Tells the encoding from the byte-order mark and runs Operation (called with
// a TPass of the file's codec) over the text after it.
template <typename Operation>
auto WithText(TByteSource& Source, TProfileScan Scan, Operation&& Run) {
    char Head[3];
    size_t N = 0;
    while (N < sizeof Head) {
        size_t Got = Source.Read(Head + N, sizeof Head - N);
        if (Got == 0)
            break;
        N += Got;
    }
    std::string_view Start(Head, N);
    if (Start.starts_with("\xFF\xFE") || Start.starts_with("\xFE\xFF")) {
        bool BigEndian = Start[0] == '\xFE';
        TUnitReader<char16_t> Units(Source, Start.substr(2), BigEndian);
        TLineScanner<char16_t> Lines(Units, 0);
        TPass<TUtf16Codec> Pass(Lines, 2, 0, BigEndian, Scan);
        return Run(Pass);
    }
    if (Start.starts_with("\xEF\xBB\xBF")) {
        TUnitReader<char> Units(Source, Start.substr(3), false, true);
        TLineScanner<char> Lines(Units, 0);
        TPass<TUtf8Codec> Pass(Lines, 3, 0, false, Scan);
        return Run(Pass);
    }
    int Page = AnsiCodePage();
    int LeadPage = IsDoubleBytePage(Page) ? Page : 0;
    TUnitReader<char> Units(Source, Start, false);
    TLineScanner<char> Lines(Units, LeadPage);
    TPass<TAnsiCodec> Pass(Lines, 0, LeadPage, false, Scan);
    return Run(Pass);
}

} // namespace

std::optional<std::string> ReadProfileValue(TByteSource& Source, std::string_view Section,
                                            std::string_view Key, TQuotes Quotes) {
    return WithText(Source, TProfileScan::Filtered,
                    [&](auto& Pass) { return Pass.ReadValue(Section, Key, Quotes); });
}

std::vector<std::string> ReadSectionNames(TByteSource& Source) {
    return WithText(Source, TProfileScan::Filtered,
                    [&](auto& Pass) { return Pass.SectionNames(); });
}

std::vector<std::string> ReadKeyNames(TByteSource& Source, std::string_view Section) {
    return WithText(Source, TProfileScan::Filtered,
                    [&](auto& Pass) { return Pass.KeyNames(Section); });
}

std::optional<TSplice> EditProfileValue(TByteSource& Source, std::string_view Section,
                                        std::string_view Key, std::string_view Value) {
    return WithText(Source, TProfileScan::Filtered,
                    [&](auto& Pass) { return Pass.WriteValue(Section, Key, Value); });
}

std::optional<TSplice> EditDeleteKey(TByteSource& Source, std::string_view Section,
                                     std::string_view Key) {
    return WithText(Source, TProfileScan::Filtered,
                    [&](auto& Pass) { return Pass.DeleteKey(Section, Key); });
}

std::optional<TSplice> EditDeleteSection(TByteSource& Source, std::string_view Section) {
    return WithText(Source, TProfileScan::Filtered,
                    [&](auto& Pass) { return Pass.DeleteSection(Section); });
}

std::optional<std::string> TProfileText::ReadValue(std::string_view Section,
                                                   std::string_view Key) const {
    TMemorySource Source(Bytes);
    return WithText(Source, Scan, [&](auto& Pass) { return Pass.ReadValue(Section, Key); });
}

std::vector<std::string> TProfileText::SectionNames() const {
    TMemorySource Source(Bytes);
    return WithText(Source, Scan, [&](auto& Pass) { return Pass.SectionNames(); });
}

std::vector<std::string> TProfileText::KeyNames(std::string_view Section) const {
    TMemorySource Source(Bytes);
    return WithText(Source, Scan, [&](auto& Pass) { return Pass.KeyNames(Section); });
}

std::optional<TSplice> TProfileText::WriteValue(std::string_view Section, std::string_view Key,
                                                std::string_view Value) const {
    TMemorySource Source(Bytes);
    return WithText(Source, Scan, [&](auto& Pass) { return Pass.WriteValue(Section, Key, Value); });
}

std::optional<TSplice> TProfileText::DeleteKey(std::string_view Section,
                                               std::string_view Key) const {
    TMemorySource Source(Bytes);
    return WithText(Source, Scan, [&](auto& Pass) { return Pass.DeleteKey(Section, Key); });
}

std::optional<TSplice> TProfileText::DeleteSection(std::string_view Section) const {
    TMemorySource Source(Bytes);
    return WithText(Source, Scan, [&](auto& Pass) { return Pass.DeleteSection(Section); });
}
