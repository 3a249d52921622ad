// What the host's rules give in a Wine prefix alone, on Linux: whether
// another prefix holds the host, and the warning of a running Wine server.
// The Windows build has neither.
#pragma once

#include <string>

// True when the registry of Prefix (not the one in use) holds the host's
// key, whatever its values. Used to find the prefix the host is installed
// in. Raises EInOutError when that registry is there but cannot be read.
bool HostKeyInPrefix(const std::string& Prefix);

// The sentence warning that a Wine server runs for Prefix, with the command
// that ends it (one a shell takes as it stands).
std::string WineServerWarning(const std::string& Prefix);
