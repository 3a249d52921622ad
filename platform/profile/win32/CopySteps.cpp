#include "platform/profile/win32/CopySteps.h"

#include "platform/system/win32/SystemError.h"

#include <vector>

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::optional<TFileIdentity> IdentityOf(HANDLE File) {
    BY_HANDLE_FILE_INFORMATION Info;
    if (!GetFileInformationByHandle(File, &Info))
        return std::nullopt;
    return TFileIdentity{Info.dwVolumeSerialNumber, Info.nFileIndexHigh, Info.nFileIndexLow,
                         Info.nFileSizeHigh,        Info.nFileSizeLow,   Info.ftLastWriteTime};
}

std::optional<TFileIdentity> IdentityAt(const std::string& Path) {
    HANDLE File = CreateFileA(Path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<TFileIdentity> Found = IdentityOf(File);
    CloseHandle(File);
    return Found;
}

bool SameFile(const TFileIdentity& A, const TFileIdentity& B) {
    return A.Volume == B.Volume && A.IndexHigh == B.IndexHigh && A.IndexLow == B.IndexLow;
}

// The whole content of File, read from its start; nothing when a read fails.
std::optional<std::string> BytesOf(HANDLE File) {
    LARGE_INTEGER Start{};
    if (!SetFilePointerEx(File, Start, nullptr, FILE_BEGIN))
        return std::nullopt;
    std::string Bytes;
    std::vector<char> Chunk(64 * 1024);
    for (;;) {
        DWORD Got = 0;
        if (!ReadFile(File, Chunk.data(), static_cast<DWORD>(Chunk.size()), &Got, nullptr))
            return std::nullopt;
        if (Got == 0)
            return Bytes;
        Bytes.append(Chunk.data(), Got);
    }
}

std::optional<std::string> BytesAt(const std::string& Path) {
    HANDLE File = CreateFileA(Path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> Bytes = BytesOf(File);
    CloseHandle(File);
    return Bytes;
}

// The copy's name: beside the file, so on its volume, and this process's own.
// Each attempt's copy has a name of its own, which the profile functions have
// never seen: they may keep what they read of a file by its name.
std::string CopyNameOf(const std::string& FileName, int Attempt = 0) {
    return FileName + ".flp-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(Attempt) + ".tmp";
}

// Gives Copy the security descriptor of Original: owner, group and access
// list where this user may set them all, else the access list alone. Under
// a system that keeps none (FAT), there is nothing to give.
bool GiveSecurity(const std::string& Original, const std::string& Copy) {
    const SECURITY_INFORMATION Full =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD Needed = 0;
    GetFileSecurityA(Original.c_str(), Full, nullptr, 0, &Needed);
    if (Needed == 0)
        return GetLastError() == ERROR_NOT_SUPPORTED;
    std::vector<BYTE> Descriptor(Needed);
    if (!GetFileSecurityA(Original.c_str(), Full, Descriptor.data(), Needed, &Needed))
        return false;
    return SetFileSecurityA(Copy.c_str(), Full, Descriptor.data()) ||
           SetFileSecurityA(Copy.c_str(), DACL_SECURITY_INFORMATION, Descriptor.data());
}

bool IsFolderRefusal(DWORD Error) {
    return Error == ERROR_ACCESS_DENIED || Error == ERROR_WRITE_PROTECT;
}

} // namespace

TWritePath FindWritePath(const std::string& FileName) {
    TWritePath Path;
    auto Refused = [&](DWORD Error) {
        Path.Error = Error;
        Path.Refusal = SystemErrorText(Error);
        return Path;
    };
    if (FileName.size() >= MAX_PATH)
        return Refused(ERROR_FILENAME_EXCED_RANGE);
    DWORD Attributes = GetFileAttributesA(FileName.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return Refused(GetLastError());
    } else {
        if (Attributes & FILE_ATTRIBUTE_DIRECTORY)
            return Refused(ERROR_ACCESS_DENIED);
        if (Attributes & FILE_ATTRIBUTE_READONLY)
            return Refused(ERROR_ACCESS_DENIED);
        HANDLE File = CreateFileA(FileName.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File == INVALID_HANDLE_VALUE)
            return Refused(GetLastError());
        CloseHandle(File);
    }
    // The copy the write would make, made and removed at once.
    const std::string Probe = CopyNameOf(FileName);
    HANDLE Copy = CreateFileA(Probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (Copy != INVALID_HANDLE_VALUE) {
        CloseHandle(Copy);
        DeleteFileA(Probe.c_str()); // where the flag is not kept
        return Path;
    }
    DWORD Error = GetLastError();
    if (Attributes == INVALID_FILE_ATTRIBUTES || !IsFolderRefusal(Error))
        return Refused(Error);
    Path.InPlace = true;
    return Path;
}

TCopySteps::TCopySteps(const std::string& AFileName, const std::string& ASection,
                       const TKeyChanges& AKeys)
    : FileName(AFileName), Section(ASection), Keys(AKeys), CopyName(CopyNameOf(AFileName, 0)) {}

TCopySteps::~TCopySteps() {
    Discard();
}

TEditStep TCopySteps::Refuse(DWORD AError) {
    Error = AError;
    return TEditStep::Refused;
}

TEditStep TCopySteps::Read() {
    Absent = false;
    CopyName = CopyNameOf(FileName, ++Attempt);
    TWritePath Path = FindWritePath(FileName);
    if (Path.Refusal)
        return Refuse(Path.Error);
    if (Path.InPlace)
        return EditInPlace();
    HANDLE File = CreateFileA(FileName.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return Refuse(GetLastError());
        Absent = true;
        Bytes.clear();
        return TEditStep::Go;
    }
    // The handle is not kept: the system renames over no file that is open.
    std::optional<TFileIdentity> Found = IdentityOf(File);
    std::optional<std::string> Read = BytesOf(File);
    DWORD Failure = GetLastError();
    CloseHandle(File);
    if (!Found || !Read)
        return Refuse(Failure);
    Version = *Found;
    Bytes = std::move(*Read);
    return TEditStep::Go;
}

TEditStep TCopySteps::EditInPlace() {
    for (const auto& [Ident, Value] : Keys) {
        BOOL Done = WritePrivateProfileStringA(Section.c_str(), Ident.c_str(),
                                               Value ? Value->c_str() : nullptr, FileName.c_str());
        if (!Done)
            return Refuse(GetLastError());
    }
    return TEditStep::Done;
}

TEditStep TCopySteps::Edit() {
    if (!Absent) {
        if (!CopyFileA(FileName.c_str(), CopyName.c_str(), TRUE)) {
            DWORD Failure = GetLastError();
            if (Failure == ERROR_FILE_NOT_FOUND)
                return TEditStep::Changed;
            return IsFolderRefusal(Failure) ? EditInPlace() : Refuse(Failure);
        }
        CopyMade = true;
        // The copy is taken by name: it must hold what was read.
        if (BytesAt(CopyName) != Bytes)
            return TEditStep::Changed;
        if (!GiveSecurity(FileName, CopyName))
            return Refuse(GetLastError());
    }
    for (const auto& [Ident, Value] : Keys) {
        BOOL Done = WritePrivateProfileStringA(Section.c_str(), Ident.c_str(),
                                               Value ? Value->c_str() : nullptr, CopyName.c_str());
        CopyMade = CopyMade || Done;
        // Deleting a key of a file not yet made fails, and changes nothing.
        if (!Done && (Value || CopyMade))
            return Refuse(GetLastError());
    }
    if (!CopyMade)
        return TEditStep::Unchanged;
    std::optional<std::string> Edited = BytesAt(CopyName);
    if (!Edited)
        return Refuse(GetLastError());
    return !Absent && *Edited == Bytes ? TEditStep::Unchanged : TEditStep::Go;
}

TEditStep TCopySteps::Swap() {
    if (Absent) {
        // A new file never replaces one that appeared meanwhile.
        if (MoveFileExA(CopyName.c_str(), FileName.c_str(), MOVEFILE_WRITE_THROUGH)) {
            CopyMade = false;
            return TEditStep::Done;
        }
        DWORD Failure = GetLastError();
        return Failure == ERROR_ALREADY_EXISTS || Failure == ERROR_FILE_EXISTS ? TEditStep::Changed
                                                                               : Refuse(Failure);
    }
    std::optional<TFileIdentity> Copy = IdentityAt(CopyName);
    // The file is checked right before the rename, through a handle closed
    // again at once: the system renames over no file that is open.
    HANDLE Now = CreateFileA(FileName.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Now == INVALID_HANDLE_VALUE) {
        DWORD Failure = GetLastError();
        return Failure == ERROR_FILE_NOT_FOUND ? TEditStep::Changed : Refuse(Failure);
    }
    std::optional<TFileIdentity> There = IdentityOf(Now);
    bool Current = There && *There == Version && BytesOf(Now) == Bytes;
    CloseHandle(Now);
    if (!Current)
        return TEditStep::Changed;
    // The last look, right before the rename, is the cheapest one the system
    // has, so that as little time as may be passes between the two.
    WIN32_FILE_ATTRIBUTE_DATA Last;
    if (!GetFileAttributesExA(FileName.c_str(), GetFileExInfoStandard, &Last) ||
        Last.nFileSizeHigh != Version.SizeHigh || Last.nFileSizeLow != Version.SizeLow ||
        Last.ftLastWriteTime.dwLowDateTime != Version.Written.dwLowDateTime ||
        Last.ftLastWriteTime.dwHighDateTime != Version.Written.dwHighDateTime)
        return TEditStep::Changed;
    if (!MoveFileExA(CopyName.c_str(), FileName.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Refuse(GetLastError());
    CopyMade = false;
    // Another program's file renamed over this one after the rename stands:
    // the edit is made again on it.
    std::optional<TFileIdentity> Placed = IdentityAt(FileName);
    if (!Placed || (Copy && !SameFile(*Placed, *Copy)))
        return TEditStep::Changed;
    return TEditStep::Done;
}

void TCopySteps::Discard() {
    if (CopyMade) {
        SetFileAttributesA(CopyName.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(CopyName.c_str());
        CopyMade = false;
    }
}
