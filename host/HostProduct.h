// The host product: where it is installed, and the rules by which its
// configuration file is read and changed. Each rule on the file takes the
// file's name (a Windows path, resolved in the prefix in use); the forms
// without it work on HostConfigFileName(), the file of the host found.
#pragma once

#include <string>

// The host's installation folder, as the registry records it. Empty until
// HostInstalled finds the host; each call that finds it sets it again (the
// utility calls it once a run, so it then holds for the whole run).
extern std::string HostServerPath;
// The same folder as the registry holds it, in UTF-8, before its conversion
// to the ANSI code page: where the page has no form for one of its
// characters, HostServerPath names another folder, or none.
extern std::string HostServerPathAsHeld;

// True when HKEY_LOCAL_MACHINE\Software\Korvane\OBRX4 opens for reading and
// its "ServerPath" is not empty; HostServerPath then holds it. Every later
// read and write names the host's file afresh from it, so that a file that
// another program saved in its place meanwhile is the one used. Raises ERegistryException
// for a "ServerPath" that is not a string, cannot be read, or is not an
// absolute Windows path (IsAbsoluteWindowsPath).
bool HostInstalled();

// ServerPath followed directly by "\Parmolet.ini".
std::string HostConfigFileName(const std::string& ServerPath);
// The same for HostServerPath.
std::string HostConfigFileName();

// [System] "CD_Version" of ConfigFile; "4" when absent.
std::string HostVersion(const std::string& ConfigFile);
std::string HostVersion();

// True when Version is 5 or above. A value that begins with a digit is
// compared by its leading whole number (so 10 passes); any other value, an
// empty one included, by ordinal order against "5".
bool VersionSupported(const std::string& Version);

// VersionSupported(HostVersion()); an absent value reads as "4" and fails.
bool HostVersionSupported();

// [Freshlane] "Protocol" of ConfigFile; "ftp" when absent. Exactly "ftp"
// means FTP, anything else HTTP (see ProtocolShown).
std::string ReadStoredProtocol(const std::string& ConfigFile);
std::string ReadStoredProtocol();

// The protocol that a stored value means, as the window shows it: "ftp" for
// exactly "ftp", "http" for anything else.
std::string ProtocolShown(const std::string& Stored);

// Stores Target ("ftp" or "http") in ConfigFile: for "http" writes "Protocol"
// = "http" and then "InitDir" = "korvane/oBRX"; for "ftp" deletes "Protocol"
// and then "InitDir". Raises EIniFileException at the first change that
// fails; nothing after it is done.
void StoreProtocol(const std::string& ConfigFile, const std::string& Target);
void StoreProtocol(const std::string& Target);

// The host's registry key under HKEY_LOCAL_MACHINE, as a path from the root.
inline constexpr char HostKeyPath[] = "\\Software\\Korvane\\OBRX4";

// The section and key of the host's version, and what an absent one reads as.
inline constexpr char SystemSection[] = "System";
inline constexpr char VersionIdent[] = "CD_Version";
inline constexpr char AbsentVersion[] = "4";

// The upgrade feature's section of the host's file, its two keys, and the
// values the rules read and write.
inline constexpr char FreshlaneSection[] = "Freshlane";
inline constexpr char ProtocolIdent[] = "Protocol";
inline constexpr char InitDirIdent[] = "InitDir";
inline constexpr char FtpProtocol[] = "ftp"; // also what an absent "Protocol" reads as
inline constexpr char HttpProtocol[] = "http";
inline constexpr char HttpInitDir[] = "korvane/oBRX"; // the "InitDir" written with http

// The protocol to switch to from the one shown: "http" for exactly "ftp",
// "ftp" for anything else.
std::string OtherProtocol(const std::string& Shown);
