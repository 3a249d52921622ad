// The registry file of the prefix in use, opened once, so that the check that
// a folder is a prefix and the host's lookup read the same file through the
// same open. Linux only: on Windows the registry is the system's.
#pragma once

#include "platform/registry/RegistryApi.h"

#include <string>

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
    // 0 when the file is open, else the errno of the open: ENOENT or ENOTDIR
    // when it is absent, ENODEV when it is not a regular file, or the
    // system's reason (EACCES).
    int GetOpenError() const { return OpenError; }

private:
    std::string Path;
    int OpenError = 0;
};

// True when Prefix's registry file holds SubKey under HKEY_LOCAL_MACHINE, in
// the same view as RegOpenKeyExA, reading the file only up to the key (see
// TRegistryFile::HasKey). Used to look at prefixes other than the one in use.
// Raises EInOutError when the file is there but the system fails to read it.
bool MachineKeyExists(const std::string& Prefix, LPCSTR SubKey);
