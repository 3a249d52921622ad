#pragma once

#include <string>
#include <vector>

// [Freshlane] "Protocol" set to Value, whatever it is: one WriteString.
void WriteProtocol(const std::string& Path, const std::string& Value);
// A switch to http and back through the host's rule: the two writes, then
// the two deletes.
void SwitchBothWays(const std::string& Path);
// One switch as the window makes it: a fresh read of the protocol, then the
// host's rule stores the other one.
void SwitchOnce(const std::string& Path);
void CrudiniSwitchBothWays(const std::string& Path);
// The host key's "ServerPath" through the registry of $WINEPREFIX, looked up
// as the host's rule does.
std::string LookUpServerPath();

// What a program does that only reads the file: a read to its end through
// one 1 MB buffer, reused from call to call (as cat does). Returns the size.
size_t StreamRead(const std::string& Path);
// A copy of the file made by the kernel (copy_file_range), synced and renamed
// over it, and the folder synced.
void SyncedCopy(const std::string& Path);
