/*
 * Decides whether a run may use the host's configuration file and words each refusal. PassHostGate
 * finds the host, reads the file once and fills a THostGate whose Fault, Path and Reason record
 * the first failed step. GateBoxText maps those faults onto the window's two texts. The
 * write-failure sentences join an exception's message, the gate's paths and the refusal that
 * ForeseeWrite predicts.
 */
#include "host/HostGate.h"

#include "host/HostGateSentences.h"
#include "host/HostGateSystem.h"
#include "host/HostProduct.h"
#include "platform/text/CodePage.h"
#include "platform/text/Quoting.h"

bool ServerPathHeld(THostGate& Gate, const std::string& Registry) {
    // If HostServerPath, converted from ANSI, differs from the form as held, the folder name has
    // characters the code page cannot hold. The file then cannot be named, and the gate stops as
    // ConfigUnreadable rather than as too old.
    if (AnsiToUtf8(HostServerPath) == HostServerPathAsHeld)
        return true;
    Gate = GateStopped(
        THostFault::ConfigUnreadable,
        UnheldNameReason(HostConfigFileName(HostServerPathAsHeld), HostConfigFileName()) +
            CodePageAdvice(),
        Registry);
    return false;
}

THostGate PassHostGate() {
    THostGate Gate;
    if (!FindHost(Gate))
        return Gate;
    THostFileRead File = ReadHostFile(Gate);
    // Prefers the Linux path and falls back to the Windows path converted to UTF-8.
    const std::string Path = Gate.ConfigPath.value_or(AnsiToUtf8(Gate.ConfigFile));
    if (File.State != THostFileState::Read) {
        // A file that is there but cannot be read is not a host too old.
        Gate.Fault = File.State == THostFileState::Missing ? THostFault::NoConfigFile
                                                           : THostFault::ConfigUnreadable;
        Gate.Path = Path;
        Gate.Reason = UnreadableConfigReason(Gate.ConfigFile, Gate.ConfigPath, File.Refusal);
        return Gate;
    }
    Gate.Version = File.Version;
    // A version that is absent counts as too old, as does one that VersionSupported rejects. Path
    // and Reason are set only in that case, so a gate that passes keeps them empty.
    if (!Gate.Version || !VersionSupported(*Gate.Version)) {
        Gate.Fault = THostFault::TooOld;
        Gate.Path = Path;
        Gate.Reason = TooOldReason(Gate.ConfigFile, Gate.ConfigPath, Gate.Version);
    }
    return Gate;
}

// Faults met before the host is found give the not-installed text; faults after it give the
// version text. None falls through to an empty string.
std::string GateBoxText(THostFault Fault) {
    switch (Fault) {
    case THostFault::NotPrefix:
    case THostFault::RegistryUnreadable:
    case THostFault::NotInstalled:
        return "Halvora not installed";
    case THostFault::NoConfigFile:
    case THostFault::ConfigUnreadable:
    case THostFault::TooOld:
        return "You should have Halvora Version 5 or above to use this utility";
    case THostFault::None:
        break;
    }
    return {};
}

TWriteForecast ForeseeWrite(const std::string& Path) {
    TWriteForecast Forecast = FileWriteForecast(Path);
    // A write that is refused goes no way at all.
    if (Forecast.Refusal)
        Forecast.InPlace.reset();
    return Forecast;
}

std::string WriteFailureText(const std::string& Message, const THostGate& Gate,
                             const std::string& Reason) {
    std::string Text = QuotedName(AnsiToUtf8(Message));
    if (Gate.ConfigPath)
        Text += " (" + ShownName(*Gate.ConfigPath) + ")";
    return Text + ": " + Reason + "." + RefusalAdvice(Gate.ConfigFile);
}

std::string WriteFailureText(const EIniFileException& E, const THostGate& Gate) {
    // A refusal predicted for the Linux path, or for the Windows file when there is none, takes
    // precedence over E's own reason. With neither, a generic phrase is used.
    std::optional<std::string> Reason =
        ForeseeWrite(Gate.ConfigPath.value_or(Gate.ConfigFile)).Refusal;
    if (!Reason)
        Reason = E.GetReason().empty() ? "the write failed" : ReasonShown(E.GetReason());
    return WriteFailureText(E.GetMessage(), Gate, *Reason);
}
