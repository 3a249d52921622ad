/*
 * Finds the host through the machine registry and keeps its folder in two globals. It derives the
 * configuration file's name from that folder on every call, and each read or write opens a fresh
 * TIniFile on that name. The overloads without a file name rely on HostInstalled having succeeded.
 * Before that, HostServerPath is empty and the name is just "\Parmolet.ini".
 */
#include "host/HostProduct.h"

#include "platform/profile/IniFiles.h"
#include "platform/registry/Registry.h"
#include "platform/text/WindowsPath.h"

std::string HostServerPath;
std::string HostServerPathAsHeld;

namespace {

const std::string HostKey = HostKeyPath;

// Ordinal order would put "10" below "5"; a version that starts with a number
// is judged by that number instead.
bool VersionAtLeastFive(const std::string& Version) {
    // A value that does not start with a digit is compared ordinally. For example, "" is below "5"
    // and fails, while "V6" passes because 'V' sorts above '5'.
    if (Version.empty() || Version[0] < '0' || Version[0] > '9')
        return Version >= std::string("5");
    // Start skips leading zeros and End closes the first digit run. For "0012.3", Start is 2 and
    // End is 4, so Number is "12" and the version passes.
    size_t Start = Version.find_first_not_of('0');
    size_t End = Version.find_first_not_of("0123456789");
    if (End == std::string::npos)
        End = Version.size();
    // This case means the digit run is all zeros: Start is npos for "000", and for "0.9" Start (2)
    // is past End (1). Both fail.
    if (Start == std::string::npos || Start >= End)
        return false;
    std::string Number = Version.substr(Start, End - Start);
    // Two or more digits with no leading zero mean 10 or above. A single digit passes only from 5
    // to 9, so "7b" passes and "4" fails.
    return Number.size() > 1 || Number[0] >= '5';
}

} // namespace

bool HostInstalled() {
    // Only read access: the key is never changed, and a user who may only read
    // it still has the host installed.
    TRegistry Registry(KEY_READ);
    Registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // A key that does not open counts as not installed rather than as an error.
    if (!Registry.OpenKey(HostKey, false))
        return false;
    std::string ServerPath = Registry.ReadString("ServerPath");
    // Both forms are read before CloseKey, from the same open key.
    std::string AsHeld = Registry.ReadStringAsHeld("ServerPath");
    Registry.CloseKey();
    if (ServerPath.empty())
        return false;
    // A relative path would name a folder of wherever the program was started.
    if (!IsAbsoluteWindowsPath(ServerPath))
        throw ERegistryException("The host's folder \"" + ServerPath +
                                 "\" (ServerPath) is not an absolute Windows path such as "
                                 "C:\\Halvora; nothing was read or written");
    // The globals change only after every check passes. A false result or a raise keeps whatever
    // an earlier call stored.
    HostServerPath = ServerPath;
    HostServerPathAsHeld = AsHeld;
    return true;
}

std::string HostConfigFileName(const std::string& ServerPath) {
    // No separator is checked. "C:\H\" gives "C:\H\\Parmolet.ini".
    return ServerPath + "\\Parmolet.ini";
}

std::string HostConfigFileName() {
    return HostConfigFileName(HostServerPath);
}

std::string HostVersion(const std::string& ConfigFile) {
    TIniFile Ini(ConfigFile);
    // An absent version reads as "4", which VersionSupported rejects.
    return Ini.ReadString(SystemSection, VersionIdent, AbsentVersion);
}

std::string HostVersion() {
    return HostVersion(HostConfigFileName());
}

bool VersionSupported(const std::string& Version) {
    return VersionAtLeastFive(Version);
}

bool HostVersionSupported() {
    return VersionSupported(HostVersion());
}

std::string ReadStoredProtocol(const std::string& ConfigFile) {
    TIniFile Ini(ConfigFile);
    return Ini.ReadString(FreshlaneSection, ProtocolIdent, FtpProtocol);
}

std::string ReadStoredProtocol() {
    return ReadStoredProtocol(HostConfigFileName());
}

std::string ProtocolShown(const std::string& Stored) {
    return Stored == FtpProtocol ? FtpProtocol : HttpProtocol;
}

std::string OtherProtocol(const std::string& Shown) {
    return Shown == FtpProtocol ? HttpProtocol : FtpProtocol;
}

void StoreProtocol(const std::string& ConfigFile, const std::string& Target) {
    TIniFile Ini(ConfigFile);
    // Any Target other than exactly "ftp" is stored as http. "Protocol" is written first, so a
    // failed "InitDir" write leaves it changed.
    if (Target != FtpProtocol) {
        Ini.WriteString(FreshlaneSection, ProtocolIdent, HttpProtocol);
        Ini.WriteString(FreshlaneSection, InitDirIdent, HttpInitDir);
    } else {
        Ini.DeleteKey(FreshlaneSection, ProtocolIdent);
        Ini.DeleteKey(FreshlaneSection, InitDirIdent);
    }
}

void StoreProtocol(const std::string& Target) {
    StoreProtocol(HostConfigFileName(), Target);
}
