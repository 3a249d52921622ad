/*
 * Reads the host file's two [Freshlane] keys and switches "Protocol" between ftp and http.
 * SwitchProtocol reads the keys afresh, passes the stored protocol text to OnRead, then settles in
 * one of two ways. ProtocolKey compares that text with Target and calls StoreProtocol. BothKeys
 * compares the whole TStoredKeys with Wanted(Target) and makes one WriteKeys call. When nothing
 * differs, After stays equal to Before.
 */
#include "host/HostOperation.h"

#include "host/HostProduct.h"
#include "platform/profile/IniFiles.h"

namespace {

// Gives the keys a settled file holds for Target: none for exactly "ftp", otherwise "http" with
// its InitDir. Any other Target counts as http.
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

TSwitch SwitchProtocol(const std::string& ConfigFile, const std::string& Target, TSettle How,
                       bool DryRun, const std::function<void(const std::string&)>& OnRead) {
    TSwitch Result;
    if (How == TSettle::BothKeys) {
        Result.Before = ReadStoredKeys(ConfigFile);
    } else {
        // The window reads "Protocol" alone, as it always has.
        TIniFile Ini(ConfigFile);
        // Under ProtocolKey, Before.InitDir stays empty whatever the file holds.
        Result.Before.Protocol = Ini.ReadValue(FreshlaneSection, ProtocolIdent);
    }
    if (OnRead)
        OnRead(StoredProtocolText(Result.Before));
    Result.After = Result.Before;
    if (How == TSettle::ProtocolKey) {
        // Compares text, so an absent "Protocol" (read as "ftp") matches Target "ftp". A stored
        // "HTTP" does not match "http" and is rewritten.
        if (StoredProtocolText(Result.Before) == Target)
            return Result;
        Result.After = Wanted(Target);
        Result.Changed = true;
        if (!DryRun)
            StoreProtocol(ConfigFile, Target);
        return Result;
    }
    Result.After = Wanted(Target);
    // Compares both keys. For example, "Protocol"=http with no "InitDir" differs from
    // Wanted("http"), so the write adds "InitDir".
    Result.Changed = Result.After != Result.Before;
    if (Result.Changed && !DryRun) {
        TIniFile Ini(ConfigFile);
        Ini.WriteKeys(FreshlaneSection, {{ProtocolIdent, Result.After.Protocol},
                                         {InitDirIdent, Result.After.InitDir}});
    }
    return Result;
}
