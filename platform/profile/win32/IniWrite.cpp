// The changes of TIniFile on Windows, through the system's profile functions.
#include "platform/profile/IniFiles.h"

#include "platform/profile/IniWrite.h"
#include "platform/system/win32/SystemError.h"
#include "platform/system/win32/Windows.h"

#include <string>

namespace {

// The refusal names the file as it was built, and carries the system's reason.
[[noreturn]] void Refused(const std::string& FileName, DWORD Error) {
    throw EIniFileException(UnableToWriteMessage(FileName), SystemErrorText(Error));
}

// A copy of FileName beside it, in the same folder and so on the same volume,
// which ReplaceFileA needs; its name is this process's own.
class TSideCopy {
public:
    explicit TSideCopy(const std::string& FileName)
        : Name(FileName + ".flp-" + std::to_string(GetCurrentProcessId()) + ".tmp") {}
    ~TSideCopy() {
        if (Made) {
            // CopyFileA copies the read-only attribute, which DeleteFileA refuses.
            SetFileAttributesA(Name.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(Name.c_str());
        }
    }
    TSideCopy(const TSideCopy&) = delete;
    TSideCopy& operator=(const TSideCopy&) = delete;

    const std::string Name;
    bool Made = false;
};

} // namespace

void RaiseIniWriteError(const std::string& FileName) {
    Refused(FileName, GetLastError());
}

// A delete that the service refuses goes unnoticed, as the class has it.
void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), nullptr, FileName.c_str());
}

// The changes are made on a copy in the same folder through the profile
// functions, and the copy takes the file's place in one ReplaceFileA, which
// keeps the file's security descriptor, owner and attributes: the file holds
// all the changes or none. A file that is not there is made by a rename that
// replaces nothing.
void TIniFile::WriteKeys(
    const std::string& Section,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& Keys) {
    // ReplaceFileA writes and deletes the file; Wine's leaves a file of its own
    // beside one it may not. The file is first opened so, and a refusal is
    // the system's answer to that open.
    HANDLE File = CreateFileA(FileName.c_str(), GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool Exists = File != INVALID_HANDLE_VALUE;
    if (Exists)
        CloseHandle(File);
    else if (DWORD Error = GetLastError(); Error != ERROR_FILE_NOT_FOUND)
        Refused(FileName, Error);
    TSideCopy Copy(FileName);
    if (Exists) {
        if (!CopyFileA(FileName.c_str(), Copy.Name.c_str(), TRUE))
            Refused(FileName, GetLastError());
        Copy.Made = true;
    }
    for (const auto& [Ident, Value] : Keys) {
        BOOL Done = WritePrivateProfileStringA(Section.c_str(), Ident.c_str(),
                                               Value ? Value->c_str() : nullptr, Copy.Name.c_str());
        Copy.Made = Copy.Made || Done;
        // A delete's result is not looked at; it fails on a copy not yet made.
        if (Value && !Done)
            Refused(FileName, GetLastError());
    }
    // The flush reports FALSE where nothing was cached; it is not looked at.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, Copy.Name.c_str());
    if (!Copy.Made)
        return; // only deletes on a file that is not there: nothing to change
    BOOL Placed = Exists ? ReplaceFileA(FileName.c_str(), Copy.Name.c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                         : MoveFileExA(Copy.Name.c_str(), FileName.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!Placed)
        Refused(FileName, GetLastError());
    Copy.Made = false;
}
