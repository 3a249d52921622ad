#include "platform/profile/ProfileApi.h"
#include "platform/profile/linux/ProfileKeys.h"

#include "platform/files/linux/Descriptor.h"
#include "platform/files/linux/FileReplace.h"
#include "platform/profile/ProfileEdit.h"
#include "platform/profile/linux/ProfileText.h"
#include "platform/profile/linux/ReplaceSteps.h"
#include "platform/system/SysUtils.h"
#include "platform/text/CodePage.h"
#include "platform/text/TextRules.h"
#include "platform/wine/linux/WinePrefix.h"

#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

DWORD CopyString(std::string_view Text, LPSTR Buffer, DWORD Size) {
    size_t N = std::min<size_t>(Text.size(), Size - 1);
    std::memcpy(Buffer, Text.data(), N);
    Buffer[N] = '\0';
    return static_cast<DWORD>(N);
}

// A list is whole only with a byte to spare after its closing NUL, as Wine
// has it; otherwise it is cut short.
DWORD CopyList(const std::vector<std::string>& Names, LPSTR Buffer, DWORD Size) {
    std::string List;
    for (const std::string& Name : Names) {
        List += Name;
        List += '\0';
    }
    if (List.size() + 1 < Size) {
        std::memcpy(Buffer, List.data(), List.size());
        Buffer[List.size()] = '\0';
        return static_cast<DWORD>(List.size());
    }
    if (Size < 2) {
        Buffer[0] = '\0';
        return 0;
    }
    std::memcpy(Buffer, List.data(), Size - 2);
    Buffer[Size - 2] = '\0';
    Buffer[Size - 1] = '\0';
    return Size - 2;
}

// Copies a value or a default without a matching pair of surrounding quotes.
// Cut short, a quoted text keeps room for its closing quote, so that a buffer
// just one byte too small loses one more character, as Wine's does.
DWORD CopyValue(std::string_view Text, LPSTR Buffer, DWORD Size) {
    if (Text.size() < 2 || (Text.front() != '"' && Text.front() != '\'') ||
        Text.back() != Text.front())
        return CopyString(Text, Buffer, Size);
    Text = Text.substr(1, Text.size() - 2);
    if (Size == Text.size() + 1)
        Text.remove_suffix(1);
    return CopyString(Text, Buffer, Size);
}

// The default of a single value loses its ending spaces, but never its first
// character, as Wine has it.
std::string_view ValueDefault(LPCSTR Default) {
    std::string_view Text = Default ? Default : "";
    while (Text.size() > 1 && Text.back() == ' ')
        Text.remove_suffix(1);
    return Text;
}

// Wine finds no section or key whose name, as UTF-16, takes 32767 units or
// more (its string lengths count bytes in 16 bits).
bool IsTooLongName(LPCSTR Name) {
    size_t Length = std::strlen(Name);
    return Length >= 32767 && AnsiToUtf16(std::string_view(Name, Length)).size() >= 32767;
}

bool FolderExists(const std::string& Path) {
    struct stat St;
    std::string Folder = Path.substr(0, Path.rfind('/') + 1);
    return ::stat(Folder.empty() ? "." : Folder.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR AppName, LPCSTR KeyName, LPCSTR Default, LPSTR ReturnedString,
                               DWORD Size, LPCSTR FileName) {
    if (!ReturnedString || Size == 0)
        return 0;

    std::optional<std::string> Path = ResolveWindowsPath(FileName ? FileName : "");
    struct stat Found {};
    TDescriptor Fd(Path ? OpenRegularFile(*Path, &Found) : -1);
    // An absent file, or one this user may not read, reads as an empty one; a
    // file that the system fails to open or read is an error, never empty.
    if (int Error = errno; Fd.Get() < 0 && Path && IsReadFault(Error))
        throw EInOutError("Unable to read " + std::string(FileName) + ": " + ErrorText(Error));
    // Where the file's folder does not exist, Wine keeps the quotes of a
    // value's default.
    bool NoFolder = Fd.Get() < 0 && Path && !FolderExists(*Path);
    auto Answer = [&](TByteSource& Source) {
        if (!AppName)
            return CopyList(ReadSectionNames(Source), ReturnedString, Size);
        if (!KeyName) {
            // A list that starts with its end (no keys, a first key without a
            // name, or no room for a name) gives way to the default, as in Wine.
            DWORD N = CopyList(ReadKeyNames(Source, AppName), ReturnedString, Size);
            if (ReturnedString[0] == '\0')
                return CopyValue(Default ? Default : "", ReturnedString, Size);
            return N;
        }
        std::optional<std::string> Value;
        if (!IsTooLongName(AppName) && !IsTooLongName(KeyName))
            Value = ReadProfileValue(Source, AppName, KeyName, TQuotes::Kept);
        if (!Value && NoFolder)
            return CopyString(ValueDefault(Default), ReturnedString, Size);
        return CopyValue(Value ? std::string_view(*Value) : ValueDefault(Default), ReturnedString,
                         Size);
    };
    if (Fd.Get() >= 0) {
        TFileSource Source(Fd.Get(), 0, Found.st_size);
        DWORD Result = Answer(Source);
        Source.RaiseIfFailed(FileName);
        return Result;
    }
    TMemorySource Empty("");
    return Answer(Empty);
}

namespace {

// One key's change, or a section's delete (KeyName null), spliced into the
// file's own bytes.
class TKeySteps : public TReplaceSteps {
public:
    TKeySteps(LPCSTR AFileName, std::string APath, LPCSTR AAppName, LPCSTR AKeyName, LPCSTR AString)
        : TReplaceSteps(AFileName, std::move(APath)), AppName(AAppName), KeyName(AKeyName),
          String(AString) {}

    TEditStep Edit() override {
        std::optional<TSplice> Splice;
        TFileSource FileBytes(File->Descriptor(), 0, File->GetSize());
        TMemorySource NoBytes("");
        TByteSource& Source = File->GetStatus() == TReadStatus::Read
                                  ? static_cast<TByteSource&>(FileBytes)
                                  : static_cast<TByteSource&>(NoBytes);
        if (!KeyName)
            Splice = EditDeleteSection(Source, AppName);
        else if (!String)
            Splice = EditDeleteKey(Source, AppName, KeyName);
        else
            Splice = EditProfileValue(Source, AppName, KeyName, String);
        Source.RaiseIfFailed(FileName);
        // A key written first in an ANSI file must not make it start with a
        // byte-order mark, which would change how every line reads.
        if (Splice && Splice->Begin == 0 && StartsWithByteOrderMark(Splice->Bytes))
            return TEditStep::Refused;
        // A delete in a folder that does not exist fails, as Wine's does.
        if (!Splice)
            return File->GetStatus() != TReadStatus::Absent || FolderExists(Path)
                       ? TEditStep::Unchanged
                       : TEditStep::Refused;
        // The file's own bytes around the change are copied from the file by
        // the kernel; a file that has grown since it was looked at has changed.
        if (Splice->End > static_cast<size_t>(File->GetSize()))
            return TEditStep::Changed;
        const std::string& Bytes = Texts.emplace_back(std::move(Splice->Bytes));
        Pieces = {TPiece::Range(0, Splice->Begin), TPiece::Text(Bytes),
                  TPiece::Range(Splice->End, File->GetSize() - Splice->End)};
        return TEditStep::Go;
    }

private:
    LPCSTR AppName;
    LPCSTR KeyName;
    LPCSTR String;
};

} // namespace

BOOL WritePrivateProfileStringA(LPCSTR AppName, LPCSTR KeyName, LPCSTR String, LPCSTR FileName) {
    ClearWriteReport();
    // With nothing cached there is nothing to flush, and Wine then answers
    // FALSE too.
    if (!AppName)
        return FALSE;
    if (!FileName || HoldsLineBreak(AppName) || HoldsLineBreak(KeyName) || HoldsLineBreak(String))
        return FALSE;
    std::optional<std::string> Path = ResolveWindowsPath(FileName);
    if (!Path)
        return FALSE;
    TKeySteps Steps(FileName, *Path, AppName, KeyName, String);
    return RunProfileEdit(Steps);
}
