// The registry file of the prefix in use, opened once, so that the check that
// a folder is a prefix and the host's lookup read the same file through the
// same open. Linux only: on Windows the registry is the system's.
#pragma once

#include "platform/registry/RegistryApi.h"

#include <optional>
#include <string>
#include <vector>

struct TRegValueText;

// Opens $WINEPREFIX/system.reg of the prefix in use (WinePrefixPath()) as
// OpenRegularFile opens a file. While the object lives, RegOpenKeyExA reads
// HKEY_LOCAL_MACHINE of that prefix through this open and never opens the
// file again: it answers ERROR_FILE_NOT_FOUND when the open failed. One at a
// time; not copyable.
class TMachineRegistry {
public:
    // Raises EInOutError, naming the file and the system's reason, when the
    // system fails to open or read it.
    TMachineRegistry();
    ~TMachineRegistry();
    TMachineRegistry(const TMachineRegistry&) = delete;
    TMachineRegistry& operator=(const TMachineRegistry&) = delete;

    // The file's path (UTF-8).
    const std::string& GetPath() const { return Path; }
    // Why the file, open, is damaged: "it does not start as a registry file
    // (...)", or "it ends before its last line is whole"; empty when it is
    // neither. Where the file is whole it is read as Wine reads it.
    // 0 when the file is open, else the errno of the open: ENOENT or ENOTDIR
    // when it is absent, ENODEV when it is not a regular file, or the
    // system's reason (EACCES).
    int GetOpenError() const { return OpenError; }
    const std::string& GetDamage() const { return Damage; }

private:
    std::string Path;
    int OpenError = 0;
    std::string Damage;
};

// True when Prefix's registry file holds SubKey under HKEY_LOCAL_MACHINE, in
// the same view as RegOpenKeyExA, reading the file only up to the key (see
// TRegistryFile::HasKey). Used to look at prefixes other than the one in use.
// Raises EInOutError when the file is there but the system fails to read it.
bool MachineKeyExists(const std::string& Prefix, LPCSTR SubKey);

// The file that holds HKEY_LOCAL_MACHINE: that of Prefix, or of the prefix in
// use.
std::string MachineRegistryPath(const std::string& Prefix);
std::string MachineRegistryPath();

// The values of the key at Path (components from the root, the 32-bit view
// applied in a win64 prefix), read through the open of the TMachineRegistry
// that lives for the prefix in use, else from its file afresh; nothing when
// the key, or the file, is not there. For RegOpenKeyExA.
std::optional<std::vector<TRegValueText>> FindMachineKey(std::vector<std::u16string> Path);
