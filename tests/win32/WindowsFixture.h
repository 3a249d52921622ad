// What the Windows tests share: files and registry values made and read
// through the system's own functions, in the registry's 32-bit view that the
// programs read.
#pragma once

#include "platform/system/win32/Windows.h"

#include <optional>
#include <string>

// A folder of its own under the system's temporary folder, removed with what
// it holds when the object goes.
class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    // The Windows path of Name in the folder.
    std::string Path(const std::string& Name) const { return Folder + "\\" + Name; }
    const std::string& Name() const { return Folder; }

private:
    std::string Folder;
};

// Writes Bytes to File, replacing it; false when the system refuses.
bool WriteBytes(const std::string& File, const std::string& Bytes);
// The bytes of File; nothing when it cannot be opened.
std::optional<std::string> ReadBytes(const std::string& File);
// The names in Folder, but "." and "..", sorted, joined by '|'.
std::string FolderEntries(const std::string& Folder);

// Sets HKEY_LOCAL_MACHINE\SubKey's value Name to Data of Type, making the key
// when it is absent; deletes the key (values and all) with DeleteMachineKey.
void SetMachineValue(const std::string& SubKey, const std::string& Name, DWORD Type,
                     const std::string& Data);
void DeleteMachineKey(const std::string& SubKey);
// Sets the REG_SZ value Name of HKEY_LOCAL_MACHINE\SubKey to Text, given in
// UTF-16 as the registry holds it, for a text that no ANSI form holds.
void SetMachineText(const std::string& SubKey, const std::wstring& Name, const std::wstring& Text);
