#include "host/HostProduct.h"

#include "platform/profile/IniFiles.h"
#include "platform/registry/Registry.h"

std::string HostServerPath;

namespace {

const std::string HostKey = "\\Software\\Korvane\\OBRX4";
const std::string FreshlaneSection = "Freshlane";

// Ordinal order would put "10" below "5"; a version that starts with a number
// is judged by that number instead.
bool VersionAtLeastFive(const std::string& Version) {
    if (Version.empty() || Version[0] < '0' || Version[0] > '9')
        return Version >= std::string("5");
    size_t Start = Version.find_first_not_of('0');
    size_t End = Version.find_first_not_of("0123456789");
    if (End == std::string::npos)
        End = Version.size();
    if (Start == std::string::npos || Start >= End)
        return false;
    std::string Number = Version.substr(Start, End - Start);
    return Number.size() > 1 || Number[0] >= '5';
}

} // namespace

bool HostInstalled() {
    // Only read access: the key is never changed, and a user who may only read
    // it still has the host installed.
    TRegistry Registry(KEY_READ);
    Registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!Registry.OpenKey(HostKey, false))
        return false;
    HostServerPath = Registry.ReadString("ServerPath");
    Registry.CloseKey();
    return !HostServerPath.empty();
}

bool HostKeyInPrefix(const std::string& Prefix) {
    return MachineKeyExists(Prefix, HostKey.c_str());
}

std::string HostVersion() {
    TIniFile Ini(HostConfigFileName());
    return Ini.ReadString("System", "CD_Version", "4");
}

bool VersionSupported(const std::string& Version) {
    return VersionAtLeastFive(Version);
}

bool HostVersionSupported() {
    return VersionSupported(HostVersion());
}

std::string HostConfigFileName() {
    return HostServerPath + "\\Parmolet.ini";
}

std::string ReadStoredProtocol() {
    TIniFile Ini(HostConfigFileName());
    return Ini.ReadString(FreshlaneSection, "Protocol", "ftp");
}

void StoreProtocol(const std::string& Target) {
    TIniFile Ini(HostConfigFileName());
    if (Target != "ftp") {
        Ini.WriteString(FreshlaneSection, "Protocol", "http");
        Ini.WriteString(FreshlaneSection, "InitDir", "korvane/oBRX");
    } else {
        Ini.DeleteKey(FreshlaneSection, "Protocol");
        Ini.DeleteKey(FreshlaneSection, "InitDir");
    }
}
