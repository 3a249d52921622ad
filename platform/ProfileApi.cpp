#include "ProfileApi.h"

#include "CodePage.h"
#include "FileReplace.h"
#include "ProfileText.h"
#include "WinePrefix.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// How often an edit is made before a file that keeps changing under it counts
// as one that cannot be written.
constexpr int EditAttempts = 10;

DWORD CopyString(std::string_view Text, LPSTR Buffer, DWORD Size) {
    size_t N = std::min<size_t>(Text.size(), Size - 1);
    std::memcpy(Buffer, Text.data(), N);
    Buffer[N] = '\0';
    return static_cast<DWORD>(N);
}

DWORD CopyList(const std::vector<std::string>& Names, LPSTR Buffer, DWORD Size) {
    std::string List;
    for (const std::string& Name : Names) {
        List += Name;
        List += '\0';
    }
    if (List.size() + 1 <= Size) {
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

bool HasLineBreak(LPCSTR Text) {
    return Text && std::strpbrk(Text, "\r\n") != nullptr;
}

// Wine finds no section or key whose name, as UTF-16, takes 32767 units or
// more (its string lengths count bytes in 16 bits).
bool IsTooLongName(LPCSTR Name) {
    size_t Length = std::strlen(Name);
    return Length >= 32767 && AnsiToUtf16(std::string_view(Name, Length)).size() >= 32767;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR AppName, LPCSTR KeyName, LPCSTR Default, LPSTR ReturnedString,
                               DWORD Size, LPCSTR FileName) {
    if (!ReturnedString || Size == 0)
        return 0;
    std::string_view Fallback = Default ? Default : "";
    while (!Fallback.empty() && Fallback.back() == ' ')
        Fallback.remove_suffix(1);

    std::optional<std::string> Path = ResolveWindowsPath(FileName ? FileName : "");
    TFileBytes Bytes;
    if (Path)
        Bytes = ReadWholeFile(*Path).value_or(TFileBytes());
    TProfileText Text(Bytes.View());
    if (!AppName)
        return CopyList(Text.SectionNames(), ReturnedString, Size);
    if (!KeyName)
        return CopyList(Text.KeyNames(AppName), ReturnedString, Size);
    std::optional<std::string> Value;
    if (!IsTooLongName(AppName) && !IsTooLongName(KeyName))
        Value = Text.ReadValue(AppName, KeyName);
    return CopyString(Value ? std::string_view(*Value) : Fallback, ReturnedString, Size);
}

BOOL WritePrivateProfileStringA(LPCSTR AppName, LPCSTR KeyName, LPCSTR String, LPCSTR FileName) {
    if (!AppName)
        return !KeyName && !String ? TRUE : FALSE;
    if (!FileName || HasLineBreak(AppName) || HasLineBreak(KeyName) || HasLineBreak(String))
        return FALSE;
    std::optional<std::string> Path = ResolveWindowsPath(FileName);
    if (!Path)
        return FALSE;
    // Another program may replace the file while the edit is made; the edit is
    // then made again on its content, a few times at most.
    for (int Attempt = 0; Attempt < EditAttempts; ++Attempt) {
        TFileVersion File(*Path);
        // A file that exists but cannot be read is never replaced by the one key.
        if (File.GetStatus() == TReadStatus::Unreadable)
            return FALSE;
        std::string_view Bytes = File.View();
        std::optional<TSplice> Splice;
        {
            TProfileText Text(Bytes);
            if (!KeyName)
                Splice = Text.DeleteSection(AppName);
            else if (!String)
                Splice = Text.DeleteKey(AppName, KeyName);
            else
                Splice = Text.WriteValue(AppName, KeyName, String);
        }
        if (!Splice)
            return TRUE;
        // The file's own bytes around the change go out as they are, uncopied.
        const std::string_view Pieces[] = {Bytes.substr(0, Splice->Begin), Splice->Bytes,
                                           Bytes.substr(Splice->End)};
        TReplaceResult Result = ReplaceWholeFile(*Path, File, Pieces);
        if (Result != TReplaceResult::Changed)
            return Result == TReplaceResult::Replaced ? TRUE : FALSE;
    }
    return FALSE;
}
