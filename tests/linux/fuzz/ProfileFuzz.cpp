// Fuzzes the initialization-file text: from arbitrary file bytes and an
// arbitrary section, key and value, a write must read back as written and
// touch nothing outside its line, and a delete must bring back the default.
// Every answer read with the reader's filters must be the one read line by
// line.
#include "platform/profile/linux/ProfileText.h"
#include "platform/text/TextRules.h"

#include <algorithm>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

void Require(bool Condition) {
    if (!Condition)
        std::abort();
}

// Runs Operation on the text read with its filters and read plain; the two
// answers must be the same.
template <typename Operation> auto BothWays(std::string_view Bytes, Operation Run) {
    auto Answer = Run(TProfileText(Bytes));
    Require(Answer == Run(TProfileText(Bytes, TProfileScan::Plain)));
    return Answer;
}

// Takes out what the service refuses (line breaks) and what would make a
// name read as another kind of line.
std::string Clean(std::string Text, std::string_view Banned) {
    std::erase_if(Text, [&](char C) { return C == '\0' || Banned.find(C) != Banned.npos; });
    return Text;
}

enum class TWidth { Bytes, Utf16Le, Utf16Be };

// The text's code units: bytes, or UTF-16 pairs in a file that starts with
// FF FE (little-endian) or FE FF (big-endian).
std::u16string Units(std::string_view Bytes, TWidth Width) {
    std::u16string Out;
    if (Width != TWidth::Bytes) {
        // A stray last byte is a unit of its own.
        Out = Utf16FromBytes(Bytes, Width == TWidth::Utf16Be);
        if (Bytes.size() % 2)
            Out += static_cast<char16_t>(static_cast<unsigned char>(Bytes.back()));
        return Out;
    }
    for (char C : Bytes)
        Out += static_cast<char16_t>(static_cast<unsigned char>(C));
    return Out;
}

bool HasLineBreak(std::u16string_view Text) {
    return Text.find_first_of(u"\r\n") != Text.npos;
}

// What reading returns for a written value.
std::string AsRead(std::string_view Value) {
    std::string Text(Trim(Value, IsProfileBlank));
    if (Text.size() >= 2 && (Text[0] == '"' || Text[0] == '\'') && Text.back() == Text[0])
        return Text.substr(1, Text.size() - 2);
    return Text;
}

// Whether a UTF-8 file ends in a character that the end cuts short, whose
// bytes read as one bad unit, line breaks and all.
bool EndsCutShort(std::string_view Bytes) {
    if (!Bytes.starts_with("\xEF\xBB\xBF"))
        return false;
    for (size_t P = std::max<size_t>(3, Bytes.size() - std::min<size_t>(Bytes.size(), 3));
         P < Bytes.size(); ++P)
        if (size_t Length = Utf8Length(static_cast<unsigned char>(Bytes[P]));
            Length && P + Length > Bytes.size())
            return true;
    return false;
}

std::string ApplySplice(std::string_view FileBytes, const TSplice& Splice) {
    std::string Out(FileBytes.substr(0, Splice.Begin));
    Out += Splice.Bytes;
    Out += FileBytes.substr(Splice.End);
    return Out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FuzzedDataProvider Provider(Data, Size);
    std::string Section = Clean(Provider.ConsumeRandomLengthString(24), "\r\n[];=");
    std::string Key = Clean(Provider.ConsumeRandomLengthString(24), "\r\n[];=");
    std::string Value = Clean(Provider.ConsumeRandomLengthString(48), "\r\n");
    std::string File = Provider.ConsumeRemainingBytesAsString();

    std::optional<std::string> Before =
        BothWays(File, [&](const TProfileText& Text) { return Text.ReadValue(Section, Key); });
    std::optional<TSplice> Write = BothWays(
        File, [&](const TProfileText& Text) { return Text.WriteValue(Section, Key, Value); });
    BothWays(File, [](const TProfileText& Text) { return Text.SectionNames(); });
    BothWays(File, [&](const TProfileText& Text) { return Text.KeyNames(Section); });
    BothWays(File, [&](const TProfileText& Text) { return Text.DeleteSection(Section); });
    BothWays(File, [&](const TProfileText& Text) { return Text.DeleteKey(Section, Key); });
    TWidth Width = File.starts_with("\xFF\xFE")   ? TWidth::Utf16Le
                   : File.starts_with("\xFE\xFF") ? TWidth::Utf16Be
                                                  : TWidth::Bytes;
    bool Wide = Width != TWidth::Bytes;
    std::string Written = Write ? ApplySplice(File, *Write) : File;
    // The checks below count lines in bytes, which a cut character at the
    // end does not keep to; the table tests show how it is read and written.
    if (EndsCutShort(File) || EndsCutShort(Written))
        return 0;
    if (Write) {
        Require(Write->Begin <= Write->End && Write->End <= File.size());
        // A stray last byte of UTF-16 is one byte of the file.
        Require(!Wide ||
                (Write->Begin % 2 == 0 && (Write->End % 2 == 0 || Write->End == File.size())));
        // An existing value changes within its line; a new key or section only adds.
        std::string_view Replaced =
            std::string_view(File).substr(Write->Begin, Write->End - Write->Begin);
        // (A stray last byte that a new key goes after is written again whole.)
        bool Stray = Wide && Replaced.size() == 1 && Write->End == File.size();
        Require(Stray || !HasLineBreak(Units(Replaced, Width)));
        if (Before)
            Require(!HasLineBreak(Units(Write->Bytes, Width)));
        else
            Require(Write->Begin == Write->End ||
                    (Wide && Write->End == File.size() && Write->End - Write->Begin == 1));
    }

    // The service refuses a key written first in an ANSI file that would make
    // it start with a byte-order mark.
    if (Write && Write->Begin == 0 && StartsWithByteOrderMark(Write->Bytes))
        return 0;
    std::optional<std::string> After =
        BothWays(Written, [&](const TProfileText& Text) { return Text.ReadValue(Section, Key); });
    Require(After && *After == AsRead(Value));
    // A delete takes its names as given, where the other calls drop blanks.
    std::string TrimmedSection(Trim(std::string_view(Section), IsProfileBlank));
    std::string TrimmedKey(Trim(std::string_view(Key), IsProfileBlank));
    std::optional<TSplice> Delete = BothWays(Written, [&](const TProfileText& Text) {
        return Text.DeleteKey(TrimmedSection, TrimmedKey);
    });
    Require(Delete.has_value());
    // A delete takes one whole line, its ending included.
    std::u16string Removed =
        Units(std::string_view(Written).substr(Delete->Begin, Delete->End - Delete->Begin), Width);
    Require(Delete->Bytes.empty() && !Removed.empty());
    size_t Break = Removed.find_first_of(u"\r\n");
    Require(Break == Removed.npos || Break + 1 == Removed.size() ||
            (Break + 2 == Removed.size() && Removed.substr(Break) == u"\r\n"));
    // Only the last line may go without an ending (a UTF-16 file may still
    // end in one stray byte).
    Require(Break != Removed.npos || Written.size() - Delete->End <= (Wide ? 1u : 0u));

    // Where the file had no line of the key (a line without '=' is one, that
    // reads as absent), deleting what was written leaves it absent again.
    std::string Deleted = ApplySplice(Written, *Delete);
    bool HadLine = BothWays(File, [&](const TProfileText& Text) {
                       return Text.DeleteKey(TrimmedSection, TrimmedKey);
                   }).has_value();
    if (!Before && !HadLine)
        Require(!BothWays(Deleted, [&](const TProfileText& Text) {
                     return Text.ReadValue(Section, Key);
                 }).has_value());
    return 0;
}
