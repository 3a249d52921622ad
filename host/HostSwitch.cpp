/*
 * Splits the protocol switch into two calls. ChangeStoredProtocol serves the window and takes the
 * Stored text its caller read. SettleBothKeys reads both [Freshlane] keys itself and rewrites them
 * together through WriteKeys.
 */
#include "host/HostSwitch.h"

#include "host/HostProduct.h"
#include "platform/profile/IniFiles.h"

namespace {

TStoredKeys Wanted(const std::string& Target) {
    if (Target == FtpProtocol)
        return {};
    return {HttpProtocol, HttpInitDir};
}

} // namespace

TStoredKeys ReadStoredKeys(const std::string& ConfigFile) {
    TIniFile Ini(ConfigFile);
    return {Ini.ReadValue(FreshlaneSection, ProtocolIdent),
            Ini.ReadValue(FreshlaneSection, InitDirIdent)};
}

std::string StoredProtocolText(const TStoredKeys& Keys) {
    return Keys.Protocol.value_or(FtpProtocol);
}

bool ChangeStoredProtocol(const std::string& ConfigFile, const std::string& Stored,
                          const std::string& Target) {
    // Compares text only. For example, Stored "http" with Target "http" writes nothing, while
    // Stored "HTTP" is rewritten.
    if (Stored == Target)
        return false;
    StoreProtocol(ConfigFile, Target);
    return true;
}

TSwitch SettleBothKeys(const std::string& ConfigFile, const std::string& Target, bool DryRun) {
    TSwitch Result;
    Result.Before = ReadStoredKeys(ConfigFile);
    Result.After = Wanted(Target);
    // Both optionals take part, so a missing "InitDir" beside "Protocol"=http still counts as a
    // change.
    Result.Changed = Result.After != Result.Before;
    if (Result.Changed && !DryRun) {
        TIniFile Ini(ConfigFile);
        Ini.WriteKeys(FreshlaneSection, {{ProtocolIdent, Result.After.Protocol},
                                         {InitDirIdent, Result.After.InitDir}});
    }
    return Result;
}
