/*
 * Gives the Windows tests their files and registry values through the system's own calls.
 * TScratchFolder makes a new folder under the temporary folder, named from the process id and a
 * counter, and its destructor removes it with all it holds. WriteBytes, ReadBytes and
 * FolderEntries make, read and list files there. The registry setters write under
 * HKEY_LOCAL_MACHINE in the 32-bit view, and DeleteMachineKey takes the key away again.
 */
#include "tests/win32/WindowsFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Goes depth first: a folder's entries are removed before the folder itself, since
// RemoveDirectoryA removes only an empty folder. Failures are not reported.
void RemoveTree(const std::string& Folder) {
    WIN32_FIND_DATAA Entry;
    HANDLE Find = FindFirstFileA((Folder + "\\*").c_str(), &Entry);
    if (Find != INVALID_HANDLE_VALUE) {
        do {
            std::string Name = Entry.cFileName;
            if (Name == "." || Name == "..")
                continue;
            std::string Path = Folder + "\\" + Name;
            // A read-only attribute would make DeleteFileA refuse the file, so the attributes are
            // cleared first.
            SetFileAttributesA(Path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (Entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(Path);
            else
                DeleteFileA(Path.c_str());
        } while (FindNextFileA(Find, &Entry));
        FindClose(Find);
    }
    RemoveDirectoryA(Folder.c_str());
}

} // namespace

TScratchFolder::TScratchFolder() {
    char Temp[MAX_PATH];
    DWORD Length = GetTempPathA(sizeof Temp, Temp);
    std::string Base(Temp, Length);
    // When a name is taken, the next number is tried: if flp-1234-5000 exists, flp-1234-5001
    // follows.
    for (unsigned N = GetTickCount();; ++N) {
        Folder = Base + "flp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(N);
        if (CreateDirectoryA(Folder.c_str(), nullptr))
            break;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            ADD_FAILURE() << "cannot make " << Folder;
    }
}

TScratchFolder::~TScratchFolder() {
    RemoveTree(Folder);
}

bool WriteBytes(const std::string& File, const std::string& Bytes) {
    HANDLE Handle = CreateFileA(File.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD Written = 0;
    BOOL Done =
        WriteFile(Handle, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written, nullptr);
    CloseHandle(Handle);
    // A short write counts as a failure, as well as a refused one.
    return Done && Written == Bytes.size();
}

std::optional<std::string> ReadBytes(const std::string& File) {
    HANDLE Handle = CreateFileA(File.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string Bytes;
    char Buffer[4096];
    DWORD Read = 0;
    // The loop ends when ReadFile reports zero bytes at the end of the file, or when it fails;
    // either way the bytes read so far are returned.
    while (ReadFile(Handle, Buffer, sizeof Buffer, &Read, nullptr) && Read > 0)
        Bytes.append(Buffer, Read);
    CloseHandle(Handle);
    return Bytes;
}

std::string FolderEntries(const std::string& Folder) {
    std::vector<std::string> Names;
    WIN32_FIND_DATAA Entry;
    HANDLE Find = FindFirstFileA((Folder + "\\*").c_str(), &Entry);
    if (Find != INVALID_HANDLE_VALUE) {
        do {
            std::string Name = Entry.cFileName;
            if (Name != "." && Name != "..")
                Names.push_back(Name);
        } while (FindNextFileA(Find, &Entry));
        FindClose(Find);
    }
    std::sort(Names.begin(), Names.end());
    // '|' goes only between names: "a" and "b" give "a|b", and an empty folder gives "".
    std::string Joined;
    for (const std::string& Name : Names)
        Joined += (Joined.empty() ? "" : "|") + Name;
    return Joined;
}

void SetMachineValue(const std::string& SubKey, const std::string& Name, DWORD Type,
                     const std::string& Data) {
    HKEY Key;
    // A failed ASSERT leaves this function at once, so no value is set without a key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, SubKey.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &Key, nullptr),
              ERROR_SUCCESS)
        << SubKey;
    // Data is stored byte for byte, so a REG_SZ caller appends its own '\0', as the tests'
    // SetServerPath does.
    EXPECT_EQ(RegSetValueExA(Key, Name.c_str(), 0, Type, reinterpret_cast<const BYTE*>(Data.data()),
                             static_cast<DWORD>(Data.size())),
              ERROR_SUCCESS);
    RegCloseKey(Key);
}

void SetMachineText(const std::string& SubKey, const std::wstring& Name, const std::wstring& Text) {
    HKEY Key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, SubKey.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &Key, nullptr),
              ERROR_SUCCESS)
        << SubKey;
    // The size counts bytes and includes the terminating wide null: "ab" gives (2 + 1) * 2 = 6.
    EXPECT_EQ(RegSetValueExW(Key, Name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(Text.c_str()),
                             static_cast<DWORD>((Text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(Key);
}

void DeleteMachineKey(const std::string& SubKey) {
    // Its result is not checked, so SetUp may call it when the key is absent.
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, SubKey.c_str(), KEY_WOW64_32KEY, 0);
}
