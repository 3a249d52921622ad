// Whether a Wine server runs for a prefix. A running server keeps the
// registry in memory and writes system.reg only some time after a change, so
// what the file says may be out of date while it runs.
#pragma once

#include <string>
#include <vector>

// The folders a server for Prefix would use: TempRoot/.wine-UID/server-DEV-INO,
// and, when Prefix holds a "wineserver" file naming a folder of TempRoot (as
// Debian's Wine keeps it), TempRoot/NAME/server-DEV-INO; DEV and INO being
// the prefix folder's device and inode numbers in lower-case hexadecimal.
// Empty when Prefix cannot be looked at.
std::vector<std::string> WineServerFolders(const std::string& Prefix,
                                           const std::string& TempRoot = "/tmp");

// True when one of those folders holds a "lock" file that another process
// holds a lock on, as a running server does, and both that folder and the
// one holding it are real folders (not links) of this user that give others
// no access, as wineserver itself requires. Only tests the lock; never takes
// it and never talks to the server. The "wineserver" file is read only up to
// ServerNameBytes; a larger one is passed over with a note on standard error.
bool WineServerRunning(const std::string& Prefix, const std::string& TempRoot = "/tmp");
