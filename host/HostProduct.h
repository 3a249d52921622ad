// The host product: where it is installed, and the rules by which its
// configuration file is read and changed.
#pragma once

#include <string>

// The host's installation folder, as the registry records it. Empty until
// HostInstalled finds the host; set once and never changed afterwards.
extern std::string HostServerPath;

// True when HKEY_LOCAL_MACHINE\Software\Korvane\OBRX4 opens for reading and
// its "ServerPath" is not empty; HostServerPath then holds it. Raises
// ERegistryException for a "ServerPath" that is not a string or cannot be read.
bool HostInstalled();

// True when the registry of Prefix (not the one in use) holds the host's key,
// whatever its values. Used to find the prefix the host is installed in.
bool HostKeyInPrefix(const std::string& Prefix);

// [System] "CD_Version" of the host's file; "4" when absent.
std::string HostVersion();

// True when Version is 5 or above. A value that begins with a digit is
// compared by its leading whole number (so 10 passes); any other value, an
// empty one included, by ordinal order against "5".
bool VersionSupported(const std::string& Version);

// VersionSupported(HostVersion()); an absent value reads as "4" and fails.
bool HostVersionSupported();

// HostServerPath followed directly by "\Parmolet.ini".
std::string HostConfigFileName();

// [Freshlane] "Protocol" of the host's file; "ftp" when absent. Exactly "ftp"
// means FTP, anything else HTTP.
std::string ReadStoredProtocol();

// Stores Target ("ftp" or "http"): for "http" writes "Protocol" = "http" and
// then "InitDir" = "korvane/oBRX"; for "ftp" deletes "Protocol" and then
// "InitDir". Raises EIniFileException at the first change that fails; nothing
// after it is done.
void StoreProtocol(const std::string& Target);
