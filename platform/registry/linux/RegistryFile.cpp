#include "platform/registry/linux/RegistryFile.h"

#include "platform/files/linux/Descriptor.h"
#include "platform/system/SysUtils.h"
#include "platform/text/CodePage.h"
#include "platform/text/TextRules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int MaxLinkHops = 16;
// What the preamble (the version line, comments and "#arch=") is read in.
constexpr size_t PreambleStepBytes = 4096;

int HexDigit(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// Decodes the escape whose backslash stands just before Pos. Returns false
// for a broken one.
bool DecodeEscape(std::string_view Text, size_t& Pos, std::u16string& Out) {
    if (Pos >= Text.size())
        return false;
    char C = Text[Pos++];
    switch (C) {
    case 'a':
        Out += u'\a';
        return true;
    case 'b':
        Out += u'\b';
        return true;
    case 't':
        Out += u'\t';
        return true;
    case 'n':
        Out += u'\n';
        return true;
    case 'v':
        Out += u'\v';
        return true;
    case 'f':
        Out += u'\f';
        return true;
    case 'r':
        Out += u'\r';
        return true;
    case 'e':
        Out += u'\x1B';
        return true;
    case 'x': {
        unsigned Value = 0;
        int Digits = 0;
        while (Digits < 4 && Pos < Text.size() && HexDigit(Text[Pos]) >= 0) {
            Value = Value * 16 + static_cast<unsigned>(HexDigit(Text[Pos++]));
            ++Digits;
        }
        // Without a digit it is the letter, as Wine reads it.
        Out += Digits == 0 ? u'x' : static_cast<char16_t>(Value);
        return true;
    }
    default:
        break;
    }
    if (C >= '0' && C <= '7') {
        unsigned Value = static_cast<unsigned>(C - '0');
        for (int Digits = 1;
             Digits < 3 && Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '7'; ++Digits)
            Value = Value * 8 + static_cast<unsigned>(Text[Pos++] - '0');
        Out += static_cast<char16_t>(Value);
    } else if (static_cast<unsigned char>(C) >= 0x80) {
        // An escaped raw character stands for itself.
        size_t Begin = Pos - 1;
        while (Pos < Text.size() && static_cast<unsigned char>(Text[Pos]) >= 0x80 &&
               static_cast<unsigned char>(Text[Pos]) < 0xC0)
            ++Pos;
        Out += Utf8ToUtf16(Text.substr(Begin, Pos - Begin), TMalformed::Dropped);
    } else {
        Out += static_cast<char16_t>(C);
    }
    return true;
}

// Decodes escaped text from Pos up to an unescaped Terminator, which is
// consumed. Raw bytes are UTF-8; bytes that start no character are dropped,
// as Wine reads them. Returns false when the terminator is missing
// or an escape is broken.
bool DecodeEscaped(std::string_view Text, size_t& Pos, char Terminator, std::u16string& Out) {
    while (Pos < Text.size()) {
        char C = Text[Pos];
        if (C == Terminator) {
            ++Pos;
            return true;
        }
        if (C == '\\') {
            ++Pos;
            if (!DecodeEscape(Text, Pos, Out))
                return false;
            continue;
        }
        size_t End = Pos;
        while (End < Text.size() && Text[End] != '\\' && Text[End] != Terminator)
            ++End;
        Out += Utf8ToUtf16(Text.substr(Pos, End - Pos), TMalformed::Dropped);
        Pos = End;
    }
    return false;
}

bool DecodeHex(std::string_view Text, std::string& Bytes) {
    size_t I = 0;
    while (I < Text.size()) {
        while (I < Text.size() && (IsRegistryBlank(Text[I]) || Text[I] == ','))
            ++I;
        if (I >= Text.size())
            break;
        // A byte is one or two digits, as Wine reads it.
        int Hi = HexDigit(Text[I]);
        if (Hi < 0)
            return false;
        int Lo = I + 1 < Text.size() ? HexDigit(Text[I + 1]) : -1;
        Bytes += static_cast<char>(Lo < 0 ? Hi : Hi * 16 + Lo);
        I += Lo < 0 ? 1 : 2;
        if (I < Text.size() && Text[I] != ',' && !IsRegistryBlank(Text[I]))
            return false;
    }
    return true;
}

struct THeaderPattern;
bool MayPrefix(std::string_view Line, const THeaderPattern& Pattern);
size_t PatternSize(const THeaderPattern& Pattern);
bool SurelyNotPrefix(const char* Name, const THeaderPattern& Pattern);

// The lines of a registry file read through the thread's buffer, one at a
// time, without their endings ('\n', and a '\r' before it). A line's view
// holds until the next call. The profile reader's scanner is of the same shape
// and kept apart on purpose (ProfileText.cpp says why).
class TLineReader {
public:
    static constexpr size_t ChunkBytes = StreamChunkBytes;

    // Name names the file in a message; Step bounds each read from Source.
    TLineReader(TByteSource& ASource, const std::string& AName, size_t AStep = ChunkBytes)
        : Source(ASource), Name(AName),
          Buffer(SharedBuffer<char, TBufferUse::RegistryLines>(ChunkBytesFor(ASource))),
          Step(AStep) {}
    ~TLineReader() { ReleaseLarger(Buffer, ChunkBytes); }
    TLineReader(const TLineReader&) = delete;
    TLineReader& operator=(const TLineReader&) = delete;

    // How far into the source the next line starts.
    size_t Offset() const { return Consumed + Pos; }

    bool Next(std::string_view& Line) {
        size_t Looked = 0;
        for (;;) {
            if (Pos == Filled && !Fill())
                return false;
            const void* Hit =
                std::memchr(Buffer.data() + Pos + Looked, '\n', Filled - Pos - Looked);
            if (!Hit && !AtEnd) {
                Looked = Filled - Pos;
                Fill();
                continue;
            }
            size_t End =
                Hit ? static_cast<size_t>(static_cast<const char*>(Hit) - Buffer.data()) : Filled;
            Line = std::string_view(Buffer.data() + Pos, End - Pos);
            if (!Line.empty() && Line.back() == '\r')
                Line.remove_suffix(1);
            Pos = Hit ? End + 1 : End;
            return true;
        }
    }

    // Moves to the next line whose first character other than blanks is '['
    // and, with a Pattern, that may name the wanted path or a key above it;
    // false when there is none. The lines passed over are never held.
    bool SkipToHeader(const THeaderPattern* Pattern) {
        size_t Looked = 0;
        for (;;) {
            if (Pos == Filled && !Fill())
                return false;
            const char* Found = static_cast<const char*>(
                std::memchr(Buffer.data() + Pos + Looked, '[', Filled - Pos - Looked));
            if (!Found) {
                if (AtEnd) {
                    Pos = Filled;
                    return false;
                }
                DropPassedOver();
                Looked = Filled - Pos;
                Fill();
                continue;
            }
            size_t Hit = static_cast<size_t>(Found - Buffer.data());
            // Most headers are turned down here, on their first bytes, with
            // no more questions: whether the line starts there, whether the
            // name goes on beyond the buffer.
            if (Pattern && Filled - Hit > 16 && SurelyNotPrefix(Found + 1, *Pattern)) {
                Looked = Hit + 1 - Pos;
                continue;
            }
            size_t Start = Hit;
            while (Start > Pos && IsRegistryBlank(Buffer[Start - 1]))
                --Start;
            if (Start == Pos ? MidLine : Buffer[Start - 1] != '\n') {
                Looked = Hit + 1 - Pos;
                continue;
            }
            if (Pattern && Filled - Hit < PatternSize(*Pattern) + 2 && !AtEnd) {
                // The name goes on beyond the buffer: read on, and look again.
                Pos = Start;
                MidLine = false;
                Looked = 0;
                Fill();
                continue;
            }
            if (Pattern &&
                !MayPrefix(std::string_view(Buffer.data() + Hit, Filled - Hit), *Pattern)) {
                Looked = Hit + 1 - Pos;
                continue;
            }
            Pos = Start;
            MidLine = false;
            return true;
        }
    }

private:
    // Lets go of the lines that end in the buffer, and of the line that goes
    // on beyond it once it holds more than blanks: it holds no '[' so far.
    void DropPassedOver() {
        size_t LineStart = Filled;
        while (LineStart > Pos && Buffer[LineStart - 1] != '\n')
            --LineStart;
        if (LineStart > Pos) {
            Pos = LineStart;
            MidLine = false;
        }
        if (!std::all_of(Buffer.begin() + static_cast<std::ptrdiff_t>(Pos),
                         Buffer.begin() + static_cast<std::ptrdiff_t>(Filled), IsRegistryBlank)) {
            Pos = Filled;
            MidLine = true;
        }
    }

    bool Fill() {
        if (AtEnd)
            return false;
        if (Pos == 0 && Filled == Buffer.size() && Buffer.size() >= HeldLineBytes)
            throw EInOutError("A line of " + Name + " is longer than " +
                              std::to_string(HeldLineBytes >> 20) +
                              " MiB, more than a registry line holds; the registry is not read");
        Consumed += MakeRoom(Buffer, Pos, Filled);
        size_t N = Source.Read(Buffer.data() + Filled, std::min(Buffer.size() - Filled, Step));
        if (N == 0) {
            AtEnd = true;
            return false;
        }
        Filled += N;
        return true;
    }

    TByteSource& Source;
    const std::string& Name;
    std::vector<char>& Buffer;
    size_t Step;
    size_t Pos = 0;
    size_t Filled = 0;
    size_t Consumed = 0; // bytes let go of before the buffer's start
    bool AtEnd = false;
    bool MidLine = false; // Pos is inside a line that is no header
};

// Parses a value line into Value; false when it does not parse.
bool ParseValueLine(std::string_view Line, TLineReader& Reader, TRegValueText& Value) {
    size_t Pos = 0;
    if (Line[0] == '@') {
        Pos = 1;
    } else {
        Pos = 1;
        if (!DecodeEscaped(Line, Pos, '"', Value.Name))
            return false;
    }
    // Blanks may stand around the '='.
    while (Pos < Line.size() && IsRegistryBlank(Line[Pos]))
        ++Pos;
    if (Pos >= Line.size() || Line[Pos] != '=')
        return false;
    std::string_view Data = TrimLeft(Line.substr(Pos + 1), IsRegistryBlank);
    auto TakeTypeNumber = [&](std::string_view Prefix) -> std::optional<DWORD> {
        Data.remove_prefix(Prefix.size());
        size_t Close = Data.find("):");
        if (Close == std::string_view::npos || Close == 0 || Close > 8)
            return std::nullopt;
        DWORD Type = 0;
        for (char C : Data.substr(0, Close)) {
            if (HexDigit(C) < 0)
                return std::nullopt;
            Type = Type * 16 + static_cast<DWORD>(HexDigit(C));
        }
        Data.remove_prefix(Close + 2);
        return Type;
    };
    bool Hex = false;
    if (Data.starts_with("\"")) {
        Value.Type = REG_SZ;
    } else if (Data.starts_with("str:")) {
        Value.Type = REG_SZ;
        Data.remove_prefix(4);
    } else if (Data.starts_with("str(2):") || Data.starts_with("str(7):")) {
        Value.Type = Data[4] == '2' ? REG_EXPAND_SZ : REG_MULTI_SZ;
        Data.remove_prefix(7);
    } else if (Data.starts_with("dword:")) {
        Value.Type = REG_DWORD;
        Data.remove_prefix(6);
    } else if (Data.starts_with("hex:")) {
        Value.Type = REG_BINARY;
        Data.remove_prefix(4);
        Hex = true;
    } else if (Data.starts_with("hex(")) {
        std::optional<DWORD> Type = TakeTypeNumber("hex(");
        if (!Type)
            return false;
        Value.Type = *Type;
        Hex = true;
    } else {
        // Wine keeps a value of a form it does not know as REG_NONE: without
        // data when there is none, otherwise as data that cannot be read.
        Value.Type = REG_NONE;
        Hex = true;
    }
    Value.Data.assign(Data);
    // A hex run goes on over the lines that the one before ends with '\'.
    while (Hex && !Value.Data.empty() && Value.Data.back() == '\\') {
        Value.Data.pop_back();
        std::string_view Next;
        if (!Reader.Next(Next))
            break;
        Value.Data += TrimLeft(Next, IsRegistryBlank);
    }
    return true;
}

// Decodes the next component of a key header from Pos into Part. Returns 1
// when a separator (an escaped backslash) follows, 0 at the closing ']', -1
// when the header is broken.
int NextComponent(std::string_view Line, size_t& Pos, std::u16string& Part) {
    Part.clear();
    while (Pos < Line.size()) {
        char C = Line[Pos];
        if (C == ']') {
            ++Pos;
            return 0;
        }
        if (C == '\\') {
            if (++Pos < Line.size() && Line[Pos] == '\\') {
                ++Pos;
                return 1;
            }
            if (!DecodeEscape(Line, Pos, Part))
                return -1;
        } else if (static_cast<unsigned char>(C) < 0x80) {
            Part += static_cast<char16_t>(C);
            ++Pos;
        } else {
            size_t End = Pos;
            while (End < Line.size() && static_cast<unsigned char>(Line[End]) >= 0x80)
                ++End;
            Part += Utf8ToUtf16(Line.substr(Pos, End - Pos), TMalformed::Dropped);
            Pos = End;
        }
    }
    return -1;
}

// How a header's path relates to the wanted one: whether every component of
// the header matches the wanted path's, and how many there are. Decoding
// stops at the first component that differs.
struct THeaderMatch {
    bool IsPrefix = false;
    bool IsBelow = false; // names a key below the wanted one
    size_t Length = 0;
};

THeaderMatch MatchHeader(std::string_view Line, const std::vector<std::u16string>& Wanted,
                         std::u16string& Part) {
    THeaderMatch Match;
    size_t Pos = 1;
    for (;;) {
        int Result = NextComponent(Line, Pos, Part);
        if (Result < 0)
            return THeaderMatch();
        if (!Part.empty()) {
            if (Match.Length == Wanted.size()) {
                // The rest need not be decoded, but it must be a header.
                while (Result > 0)
                    Result = NextComponent(Line, Pos, Part);
                THeaderMatch Below;
                Below.IsBelow = Result == 0;
                return Below;
            }
            if (!SameTextUtf16(Part, Wanted[Match.Length]))
                return THeaderMatch();
            ++Match.Length;
        }
        if (Result == 0) {
            Match.IsPrefix = true;
            return Match;
        }
    }
}

// The wanted path as Wine writes it in a header, when that is plain ASCII:
// it lets most headers be turned down on their raw bytes, undecoded.
struct THeaderPattern {
    std::string Exact; // as asked for
    std::string Upper;
    std::array<char, 16> UpperStart{}; // Upper's first bytes, NULs after its end
};

std::optional<THeaderPattern> PlainHeaderPattern(const std::vector<std::u16string>& Wanted) {
    THeaderPattern Pattern;
    for (const std::u16string& Part : Wanted) {
        if (!Pattern.Exact.empty())
            Pattern.Exact += "\\\\";
        for (char16_t C : Part) {
            if (C < 0x20 || C >= 0x7F || C == '\\' || C == '[' || C == ']' || C == '"')
                return std::nullopt;
            Pattern.Exact += static_cast<char>(C);
        }
    }
    for (char C : Pattern.Exact)
        Pattern.Upper += FoldAscii(C);
    std::copy_n(Pattern.Upper.begin(), std::min(Pattern.Upper.size(), Pattern.UpperStart.size()),
                Pattern.UpperStart.begin());
    return Pattern;
}

// False when the header line cannot name the wanted path or a key above it;
// true when it may, and must be decoded to tell.
bool MayPrefix(std::string_view Line, const THeaderPattern& Pattern) {
    const char* Name = Line.data() + 1;
    size_t Length = Line.size() - 1;
    size_t N = std::min(Length, Pattern.Upper.size());
    size_t K = 0;
    // Eight bytes at a time while the case is as asked for, which is how a
    // key is usually written; then byte by byte without regard to case.
    while (K + 8 <= N) {
        std::uint64_t A;
        std::uint64_t B;
        std::memcpy(&A, Name + K, 8);
        std::memcpy(&B, Pattern.Exact.data() + K, 8);
        if (A != B) {
            if constexpr (std::endian::native == std::endian::little)
                K += static_cast<size_t>(std::countr_zero(A ^ B)) / 8;
            break;
        }
        K += 8;
    }
    while (K < N && FoldAscii(Name[K]) == Pattern.Upper[K])
        ++K;
    if (K == Length)
        return true;
    char C = Name[K];
    // At the wanted path's end: a separator or the header's end, or a byte
    // that is no character of its own and may be dropped from the name.
    if (K == Pattern.Upper.size())
        return C == ']' || C == '\\' || static_cast<unsigned char>(C) >= 0x80;
    // Inside an escape the raw bytes say nothing: an odd run of backslashes
    // just before the difference opened one.
    size_t Backslashes = 0;
    while (Backslashes < K && Name[K - 1 - Backslashes] == '\\')
        ++Backslashes;
    if (Backslashes % 2 == 1 || C == '\\' || static_cast<unsigned char>(C) >= 0x80)
        return true;
    // A header that ends here names a key above the wanted one when what it
    // holds so far ends at a name's end: nothing at all (the root), a
    // separator just before, or one next in the wanted path.
    return C == ']' && (K == 0 || Backslashes > 0 || Pattern.Upper[K] == '\\');
}

size_t PatternSize(const THeaderPattern& Pattern) {
    return Pattern.Upper.size();
}

// True when MayPrefix is sure to be false for the header whose name starts at
// Name, judged on its first 16 bytes (which must be there): the first
// difference from the wanted path lies among them, before the path's end,
// and is a plain byte (no ']', no backslash, no byte of 0x80 or more) that an
// even run of backslashes, or none, comes before. False when it cannot tell.
bool SurelyNotPrefix(const char* Name, const THeaderPattern& Pattern) {
#if defined(__SSE2__)
    __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Name));
    __m128i Lower = _mm_and_si128(_mm_cmpgt_epi8(Bytes, _mm_set1_epi8('a' - 1)),
                                  _mm_cmplt_epi8(Bytes, _mm_set1_epi8('z' + 1)));
    __m128i Folded = _mm_sub_epi8(Bytes, _mm_and_si128(Lower, _mm_set1_epi8('a' - 'A')));
    __m128i Upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Pattern.UpperStart.data()));
    auto Same = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Folded, Upper)));
    auto K = static_cast<unsigned>(std::countr_one(Same));
    if (K >= 16 || K >= Pattern.Upper.size())
        return false;
    auto Backslashes =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\\'))));
    // The run of backslashes that ends just before K.
    unsigned Run = K == 0 ? 0 : static_cast<unsigned>(std::countl_one(Backslashes << (32 - K)));
    auto C = static_cast<unsigned char>(Name[K]);
    return Run % 2 == 0 && C != ']' && C != '\\' && C < 0x80;
#else
    (void)Name;
    (void)Pattern;
    return false;
#endif
}

std::optional<std::vector<std::u16string>> LinkTarget(const TRegValueText& Value) {
    std::optional<TRegValueData> Data = DecodeRegValue(Value);
    if (!Data)
        return std::nullopt;
    std::u16string Target = Utf16FromBytes(Data->Bytes);
    std::vector<std::u16string> Parts = SplitRegistryPath(Target);
    if (Parts.size() < 2 || !SameTextUtf16(Parts[0], u"Registry") ||
        !SameTextUtf16(Parts[1], u"Machine"))
        return std::nullopt;
    Parts.erase(Parts.begin(), Parts.begin() + 2);
    return Parts;
}

// One pass of a key search over the file: the values of the blocks that
// name the path, and the link nearest the root among the blocks above it.
struct TKeySearch {
    explicit TKeySearch(const std::vector<std::u16string>& APath) : Path(APath) {}

    const std::vector<std::u16string>& Path;
    std::optional<std::vector<TRegValueText>> Found;
    std::optional<std::vector<std::u16string>> Redirect;
    size_t RedirectLength = 0;
    // The block being read: of a header that prefixes Path, and names Path itself.
    bool Inside = false;
    bool Exact = false;
    bool IsLink = false;
    size_t HeaderLength = 0;
    std::vector<TRegValueText> Values;

    void EndBlock() {
        if (!Inside)
            return;
        if (IsLink) {
            for (auto It = Values.rbegin(); It != Values.rend(); ++It) {
                if (SameTextUtf16(It->Name, u"SymbolicLinkValue")) {
                    std::optional<std::vector<std::u16string>> Target = LinkTarget(*It);
                    if (Target && (!Redirect || HeaderLength < RedirectLength)) {
                        Redirect = Target;
                        RedirectLength = HeaderLength;
                    }
                    break;
                }
            }
        }
        if (Exact) {
            if (!Found)
                Found.emplace();
            for (TRegValueText& Value : Values)
                Found->push_back(std::move(Value));
        }
        Inside = Exact = IsLink = false;
        Values.clear();
    }

    // Reads the file's key blocks; with StopAtKey, only up to the end of the
    // first block that names Path itself.
    void Run(TLineReader& Reader, bool StopAtKey, TKeyScan Scan) {
        std::u16string Part;
        std::optional<THeaderPattern> Pattern;
        if (Scan == TKeyScan::Filtered)
            Pattern = PlainHeaderPattern(Path);
        std::string_view Line;
        for (;;) {
            // Outside the keys on the path only headers matter.
            if (!Inside && Scan == TKeyScan::Filtered &&
                !Reader.SkipToHeader(Pattern ? &*Pattern : nullptr))
                break;
            if (!Reader.Next(Line))
                break;
            Line = TrimLeft(Line, IsRegistryBlank);
            if (Line.empty())
                continue;
            if (Line[0] == '[') {
                bool WasExact = Exact;
                EndBlock();
                if (StopAtKey && WasExact)
                    return;
                if (Pattern && !MayPrefix(Line, *Pattern))
                    continue;
                THeaderMatch Match = MatchHeader(Line, Path, Part);
                // A key below the wanted one makes it exist, as Wine has it,
                // though it has no block of its own.
                if (Match.IsBelow && !Found) {
                    Found.emplace();
                    if (StopAtKey)
                        return;
                }
                if (Match.IsPrefix) {
                    Inside = true;
                    Exact = Match.Length == Path.size();
                    HeaderLength = Match.Length;
                }
                continue;
            }
            if (!Inside)
                continue;
            if (Line.starts_with("#link")) {
                IsLink = true;
            } else if (Line[0] == '"' || Line[0] == '@') {
                TRegValueText Value;
                if (ParseValueLine(Line, Reader, Value))
                    Values.push_back(std::move(Value));
            }
        }
        EndBlock();
    }
};

} // namespace

std::vector<std::u16string> SplitRegistryPath(std::u16string_view Path) {
    std::vector<std::u16string> Parts;
    size_t I = 0;
    while (I <= Path.size()) {
        size_t J = std::min(Path.find(u'\\', I), Path.size());
        if (J > I)
            Parts.emplace_back(Path.substr(I, J - I));
        I = J + 1;
    }
    return Parts;
}

std::optional<TRegValueData> DecodeRegValue(const TRegValueText& Value) {
    TRegValueData Data;
    Data.Type = Value.Type;
    std::string_view Text = Value.Data;
    bool Hex = !Text.starts_with('"') && Value.Type != REG_DWORD;
    if (Value.Type == REG_DWORD) {
        // The hex digits up to the first that is none, the low 32 bits of
        // them; none at all is 0, as Wine reads it.
        DWORD Number = 0;
        for (size_t I = 0; I < Text.size() && HexDigit(Text[I]) >= 0; ++I)
            Number = Number * 16 + static_cast<DWORD>(HexDigit(Text[I]));
        for (int I = 0; I < 4; ++I)
            Data.Bytes += static_cast<char>(Number >> (8 * I) & 0xFF);
        return Data;
    }
    if (!Hex) {
        size_t Pos = 1;
        if (!DecodeEscaped(Text, Pos, '"', Data.Text))
            return std::nullopt;
        return Data;
    }
    if (!DecodeHex(Text, Data.Bytes))
        return std::nullopt;
    if (Value.Type == REG_SZ || Value.Type == REG_EXPAND_SZ || Value.Type == REG_MULTI_SZ)
        Data.Text = Utf16FromBytes(Data.Bytes);
    return Data;
}

std::optional<TRegistryFile> TRegistryFile::Load(const std::string& Path) {
    int OpenError = 0;
    return Load(Path, OpenError);
}

std::optional<TRegistryFile> TRegistryFile::Load(const std::string& Path, int& OpenError) {
    struct stat Found {};
    int Fd = OpenRegularFile(Path, &Found);
    OpenError = Fd < 0 ? errno : 0;
    if (Fd < 0) {
        if (IsReadFault(OpenError))
            throw EInOutError("Unable to read " + Utf8ToAnsi(Path) + ": " + ErrorText(OpenError));
        return std::nullopt;
    }
    auto File = std::make_shared<TDescriptor>(Fd);
    // A lookup reads on to the key, most often to the end: the kernel is
    // asked for the whole file at once rather than in the growing steps of
    // its read-ahead, which a small first read would start from little.
    ::posix_fadvise(File->Get(), 0, 0, POSIX_FADV_WILLNEED);
    TRegistryFile Registry;
    Registry.File = std::move(File);
    Registry.Name = std::make_shared<const std::string>(Utf8ToAnsi(Path));
    Registry.Size = Found.st_size;
    return Registry.ReadPreamble();
}

std::optional<TRegistryFile> TRegistryFile::FromText(std::string_view Content) {
    TRegistryFile Registry;
    Registry.Text = std::make_shared<const std::string>(Content);
    return Registry.ReadPreamble();
}

std::unique_ptr<TByteSource> TRegistryFile::Open() const {
    if (File)
        return std::make_unique<TFileSource>(File->Get(), static_cast<off_t>(Body), Size);
    return std::make_unique<TMemorySource>(std::string_view(*Text).substr(Body));
}

std::optional<TRegistryFile> TRegistryFile::ReadPreamble() {
    // The preamble is a few lines: it is read in a small step, and the
    // lookups start at the first key, so that the file is read about once.
    std::unique_ptr<TByteSource> Source = Open();
    TLineReader Reader(*Source, FileName(), PreambleStepBytes);
    std::string_view Line;
    bool Header = Reader.Next(Line) && Line == "WINE REGISTRY Version 2";
    RaiseIfFailed(*Source);
    if (!Header)
        return std::nullopt;
    for (;;) {
        size_t Start = Reader.Offset();
        if (!Reader.Next(Line)) {
            Body = Reader.Offset();
            break;
        }
        Line = TrimLeft(Line, IsRegistryBlank);
        if (Line.starts_with('[')) {
            Body = Start;
            break;
        }
        if (Line == "#arch=win64")
            Win64 = true;
    }
    RaiseIfFailed(*Source);
    return std::move(*this);
}

bool TRegistryFile::EndsWhole() const {
    if (!File)
        return !Text->empty() && Text->back() == '\n';
    if (Size <= 0)
        return false;
    char Last = 0;
    ssize_t Got = ::pread(File->Get(), &Last, 1, Size - 1);
    if (Got < 0)
        throw EInOutError("Unable to read " + FileName() + ": " + ErrorText(errno));
    return Got == 1 && Last == '\n';
}

const std::string& TRegistryFile::FileName() const {
    static const std::string Unnamed = "the registry";
    return Name ? *Name : Unnamed;
}

void TRegistryFile::RaiseIfFailed(const TByteSource& Source) const {
    Source.RaiseIfFailed(FileName());
}

std::optional<std::vector<TRegValueText>> TRegistryFile::FindKey(std::vector<std::u16string> Path,
                                                                 TKeyScan Scan) const {
    return Search(std::move(Path), false, Scan);
}

bool TRegistryFile::HasKey(std::vector<std::u16string> Path, TKeyScan Scan) const {
    return Search(std::move(Path), true, Scan).has_value();
}

std::optional<std::vector<TRegValueText>>
TRegistryFile::Search(std::vector<std::u16string> Path, bool StopAtKey, TKeyScan Scan) const {
    // The root is named by every header: nothing is to be passed over.
    if (Path.empty())
        Scan = TKeyScan::Plain;
    for (int Hop = 0; Hop <= MaxLinkHops; ++Hop) {
        TKeySearch Search(Path);
        std::unique_ptr<TByteSource> Source = Open();
        {
            TLineReader Reader(*Source, FileName());
            Search.Run(Reader, StopAtKey, Scan);
        }
        // A file that cannot be read to its end holds no key that can be trusted.
        RaiseIfFailed(*Source);
        if (!Search.Redirect)
            return Search.Found;
        std::vector<std::u16string> Next = std::move(*Search.Redirect);
        Next.insert(Next.end(), Path.begin() + static_cast<std::ptrdiff_t>(Search.RedirectLength),
                    Path.end());
        Path = std::move(Next);
    }
    return std::nullopt;
}
