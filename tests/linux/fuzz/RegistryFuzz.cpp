// Fuzzes the registry file reader: arbitrary file bytes, a key path and a
// value name. Nothing may crash, hang, leak or grow out of proportion; every
// lookup must answer the same with the header filter as without it; and a
// key whose header is written plainly must be found, with every value
// written plainly in its blocks, in file order and as written.
#include "platform/registry/linux/RegistryFile.h"
#include "platform/text/CodePage.h"
#include "platform/text/TextRules.h"

#include <algorithm>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

void Require(bool Condition) {
    if (!Condition)
        std::abort();
}

using TPath = std::vector<std::u16string>;
using TValues = std::vector<TRegValueText>;

bool SameValue(const TRegValueText& A, const TRegValueText& B) {
    return A.Name == B.Name && A.Type == B.Type && A.Data == B.Data;
}

bool SameValues(const std::optional<TValues>& A, const std::optional<TValues>& B) {
    if (A.has_value() != B.has_value())
        return false;
    if (!A)
        return true;
    return std::equal(A->begin(), A->end(), B->begin(), B->end(), SameValue);
}

bool IsPlainChar(char C) {
    return C >= 0x20 && C < 0x7F && C != '\\' && C != '"' && C != '[' && C != ']';
}

// The file's lines as the reader splits them: at '\n', a '\r' before it dropped.
std::vector<std::string_view> SplitLines(std::string_view Text) {
    std::vector<std::string_view> Lines;
    while (!Text.empty()) {
        size_t End = std::min(Text.find('\n'), Text.size());
        std::string_view Line = Text.substr(0, End);
        if (Line.ends_with('\r'))
            Line.remove_suffix(1);
        Lines.push_back(Line);
        Text.remove_prefix(std::min(End + 1, Text.size()));
    }
    return Lines;
}

// The path of a header line written plainly: names of plain characters
// between escaped backslashes, up to the first ']'. Nothing for any other line.
std::optional<TPath> PlainHeaderPath(std::string_view Line) {
    size_t Close = Line.find(']');
    if (!Line.starts_with('[') || Close == Line.npos)
        return std::nullopt;
    TPath Path(1);
    for (size_t I = 1; I < Close; ++I) {
        if (Line.substr(I).starts_with("\\\\")) {
            Path.emplace_back();
            ++I;
        } else if (IsPlainChar(Line[I])) {
            Path.back() += static_cast<char16_t>(Line[I]);
        } else {
            return std::nullopt;
        }
    }
    std::erase_if(Path, [](const std::u16string& Name) { return Name.empty(); });
    return Path;
}

// A value line written plainly: a name of plain characters in quotes (or
// '@'), '=', and a string or a dword, its data as written.
std::optional<TRegValueText> PlainValue(std::string_view Line) {
    TRegValueText Value;
    size_t Pos = 1;
    if (Line.starts_with('"')) {
        Pos = Line.find('"', 1);
        if (Pos == Line.npos)
            return std::nullopt;
        for (char C : Line.substr(1, Pos - 1)) {
            if (!IsPlainChar(C))
                return std::nullopt;
            Value.Name += static_cast<char16_t>(C);
        }
        ++Pos;
    } else if (!Line.starts_with('@')) {
        return std::nullopt;
    }
    if (!Line.substr(Pos).starts_with('='))
        return std::nullopt;
    std::string_view Data = Line.substr(Pos + 1);
    if (Data.starts_with('"')) {
        Value.Type = REG_SZ;
    } else if (Data.starts_with("dword:")) {
        Value.Type = REG_DWORD;
        Data.remove_prefix(6);
    } else {
        return std::nullopt;
    }
    Value.Data = Data;
    return Value;
}

bool SamePath(const TPath& A, const TPath& B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                      [](const std::u16string& X, const std::u16string& Y) {
                          return SameAsciiBlind<char16_t>(X, Y);
                      });
}

// The plain values of the plain blocks that name Path, in file order: what
// a plain, slow reading finds at the least (a header with escapes may name
// the same key and add more). For a text without links or hex runs that go
// on over lines, whose rules it leaves out.
TValues ReferenceValues(const std::vector<std::string_view>& Lines, const TPath& Path) {
    TValues Values;
    bool Inside = false;
    for (size_t I = 1; I < Lines.size(); ++I) {
        std::string_view Line = TrimLeft(Lines[I], IsRegistryBlank);
        if (Line.starts_with('[')) {
            std::optional<TPath> Header = PlainHeaderPath(Line);
            Inside = Header && SamePath(*Header, Path);
        } else if (std::optional<TRegValueText> Value = PlainValue(Line); Inside && Value) {
            Values.push_back(std::move(*Value));
        }
    }
    return Values;
}

// Looks Path up with the filter and without; the two must agree, and so
// must the presence check when no key is a link.
std::optional<TValues> LookUp(const TRegistryFile& File, const TPath& Path, bool Links) {
    std::optional<TValues> Found = File.FindKey(Path);
    Require(SameValues(Found, File.FindKey(Path, TKeyScan::Plain)));
    bool Has = File.HasKey(Path);
    Require(Has == File.HasKey(Path, TKeyScan::Plain));
    Require(Links || Has == Found.has_value());
    return Found;
}

// Wanted must be found, in order, among Found.
void RequireFound(const std::optional<TValues>& Found, const TValues& Wanted) {
    if (Wanted.empty())
        return;
    Require(Found.has_value());
    size_t Next = 0;
    for (const TRegValueText& Value : *Found)
        if (Next < Wanted.size() && SameValue(Value, Wanted[Next]))
            ++Next;
    Require(Next == Wanted.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FuzzedDataProvider Provider(Data, Size);
    bool WithHeader = Provider.ConsumeBool();
    std::string Path = Provider.ConsumeRandomLengthString(64);
    std::string Name = Provider.ConsumeRandomLengthString(32);
    std::string Text = Provider.ConsumeRemainingBytesAsString();
    if (WithHeader)
        Text = "WINE REGISTRY Version 2\n" + Text;

    std::optional<TRegistryFile> File = TRegistryFile::FromText(Text);
    if (!File)
        return 0;
    std::vector<std::string_view> Lines = SplitLines(Text);
    bool Links = Text.find("#link") != Text.npos;
    // A slow reading that leaves links and continued hex runs out can only
    // speak for a text without them.
    bool Simple = !Links && std::none_of(Lines.begin(), Lines.end(), [](std::string_view Line) {
        return Line.ends_with('\\');
    });

    TPath Parts = SplitRegistryPath(AnsiToUtf16(Path));
    std::optional<TValues> Values = LookUp(*File, Parts, Links);
    if (Simple)
        RequireFound(Values, ReferenceValues(Lines, Parts));
    // Every key written plainly (the first few) is found with its values.
    size_t Checked = 0;
    for (size_t I = 1; Simple && I < Lines.size() && Checked < 8; ++I) {
        std::optional<TPath> Header = PlainHeaderPath(TrimLeft(Lines[I], IsRegistryBlank));
        if (!Header)
            continue;
        ++Checked;
        TValues Wanted = ReferenceValues(Lines, *Header);
        // Asked for as written, and with the case of every letter turned.
        TPath Turned = *Header;
        for (std::u16string& Part : Turned)
            for (char16_t& C : Part)
                C = C == FoldAscii(C) ? LowerAscii(C) : FoldAscii(C);
        for (const TPath& Asked : {*Header, Turned}) {
            std::optional<TValues> Found = LookUp(*File, Asked, Links);
            Require(Found.has_value());
            RequireFound(Found, Wanted);
        }
        for (const TRegValueText& Value : Wanted) {
            // A plain string without escapes decodes to itself (a string's
            // data starts with its opening quote).
            if (Value.Type != REG_SZ)
                continue;
            std::string_view Quoted = std::string_view(Value.Data).substr(1);
            size_t Close = Quoted.find('"');
            if (Close == Quoted.npos ||
                !std::all_of(Quoted.begin(), Quoted.begin() + static_cast<std::ptrdiff_t>(Close),
                             IsPlainChar))
                continue;
            std::optional<TRegValueData> Decoded = DecodeRegValue(Value);
            Require(Decoded && Decoded->Text == AnsiToUtf16(Quoted.substr(0, Close)));
        }
    }

    if (!Values)
        return 0;
    std::u16string Wanted = AnsiToUtf16(Name);
    for (const TRegValueText& Value : *Values) {
        std::optional<TRegValueData> Decoded = DecodeRegValue(Value);
        if (Decoded && SameTextUtf16(Value.Name, Wanted))
            Utf16ToAnsi(Decoded->Text);
    }
    return 0;
}
