/*
 * Builds the pieces used to stop a run: a THostGate carrying one fault with its reason and path,
 * and the sentences for a host not installed, an unreadable file and a version too old. Each
 * sentence names the file by its Windows path in UTF-8 and, where known, by its location after it
 * in parentheses.
 */
#include "host/HostGateParts.h"

#include "host/HostProduct.h"
#include "platform/text/CodePage.h"
#include "platform/text/Quoting.h"

THostGate GateStopped(THostFault Fault, std::string Reason, std::string Path) {
    THostGate Gate;
    Gate.Fault = Fault;
    Gate.Reason = std::move(Reason);
    Gate.Path = std::move(Path);
    return Gate;
}

// With Where absent, the sentence names only "the registry", followed by the HKEY_LOCAL_MACHINE
// key path.
std::string NotInstalledReason(const std::optional<std::string>& Where) {
    return "Halvora not installed: the registry" + (Where ? " of " + *Where : std::string()) +
           " holds no HKEY_LOCAL_MACHINE" + HostKeyPath + " with a ServerPath.";
}

namespace {

// The host's file as messages name it: its Windows path, then where it is.
std::string FileNamed(const std::string& Windows, const std::optional<std::string>& Where) {
    std::string Text = ShownName(AnsiToUtf8(Windows));
    if (Where)
        Text += " (" + ShownName(*Where) + ")";
    return Text;
}

} // namespace

std::string UnreadableConfigReason(const std::string& Windows,
                                   const std::optional<std::string>& Where,
                                   const std::string& Reason) {
    return "The host's configuration file " + FileNamed(Windows, Where) +
           " cannot be read: " + Reason + ".";
}

void PassVersionGate(THostGate& Gate, std::string Path, const std::optional<std::string>& Where) {
    // The version is read through HostVersion by the Windows file name. A version that passes
    // leaves Fault, Path and Reason untouched.
    Gate.Version = HostVersion(Gate.ConfigFile);
    if (!VersionSupported(Gate.Version)) {
        Gate.Fault = THostFault::TooOld;
        Gate.Path = std::move(Path);
        Gate.Reason = GateBoxText(THostFault::TooOld) + ": " + FileNamed(Gate.ConfigFile, Where) +
                      " gives version \"" + ShownName(AnsiToUtf8(Gate.Version)) + "\".";
    }
}
