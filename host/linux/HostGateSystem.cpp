// The gate's primitives in a Wine prefix: the prefix and its system.reg, the
// host's file by its Linux path, and the checks of a write, on Linux.
#include "host/HostGateSystem.h"

#include "host/HostGateSentences.h"
#include "host/HostProduct.h"
#include "platform/files/linux/Descriptor.h"
#include "platform/files/linux/FileReplace.h"
#include "platform/profile/linux/OpenFileRead.h"
#include "platform/registry/linux/MachineRegistry.h"
#include "platform/text/CodePage.h"
#include "platform/text/Quoting.h"
#include "platform/wine/linux/WinePrefix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(int Error) {
    return Error == ENODEV ? "not a regular file" : std::strerror(Error);
}

} // namespace

bool FindHost(THostGate& Gate) {
    const std::string Prefix = WinePrefixPath();
    const std::string Shown = ShownName(Prefix);
    struct stat Status;
    if (stat(Prefix.c_str(), &Status) != 0) {
        Gate = GateStopped(THostFault::NotPrefix,
                           Shown + " is not a Wine prefix: " + std::strerror(errno) + ".", Prefix);
        return false;
    }
    if (!S_ISDIR(Status.st_mode)) {
        Gate = GateStopped(THostFault::NotPrefix, Shown + " is not a Wine prefix: not a folder.",
                           Prefix);
        return false;
    }
    // The host's lookup reads the registry through this same open.
    TMachineRegistry Machine;
    const std::string& Registry = Machine.GetPath();
    if (int Error = Machine.GetOpenError(); Error == ENOENT || Error == ENOTDIR) {
        Gate = GateStopped(THostFault::NotPrefix,
                           Shown + " is not a Wine prefix: it holds no system.reg.", Prefix);
        return false;
    } else if (Error != 0) {
        Gate = GateStopped(THostFault::RegistryUnreadable,
                           "The registry " + ShownName(Registry) +
                               " cannot be read: " + Reason(Error) + ".",
                           Registry);
        return false;
    }
    if (!Machine.GetDamage().empty()) {
        Gate = GateStopped(THostFault::RegistryUnreadable,
                           "The registry " + QuotedName(Registry) +
                               " cannot be read: " + Machine.GetDamage() + ".",
                           Registry);
        return false;
    }
    if (!HostInstalled()) {
        Gate = GateStopped(THostFault::NotInstalled, NotInstalledReason(Shown), Registry);
        return false;
    }
    if (!ServerPathHeld(Gate, Registry))
        return false;
    Gate.ConfigFile = HostConfigFileName();
    Gate.ConfigPath = ResolveWindowsPath(Gate.ConfigFile);
    if (!Gate.ConfigPath) {
        Gate.Fault = THostFault::NoConfigFile;
        Gate.Reason = "The host's configuration file " + ShownName(AnsiToUtf8(Gate.ConfigFile)) +
                      " cannot be named in " + Shown + ".";
        return false;
    }
    return true;
}

THostFileRead ReadHostFile(const THostGate& Gate) {
    THostFileRead File;
    // Opened as every read opens it, so that no device or FIFO is ever
    // opened; the version is read through this open.
    struct stat Found;
    TDescriptor Fd(OpenRegularFile(*Gate.ConfigPath, &Found));
    if (Fd.Get() < 0) {
        int Error = errno;
        if (IsReadFault(Error))
            throw EInOutError("Unable to read " + Utf8ToAnsi(*Gate.ConfigPath) + ": " +
                              ErrorText(Error));
        File.State =
            Error == ENOENT || Error == ENOTDIR ? THostFileState::Missing : THostFileState::Refused;
        File.Refusal = Reason(Error == EINVAL ? ENODEV : Error);
        return File;
    }
    File.Version = ReadOpenFileValue(Fd.Get(), Found, Gate.ConfigFile, SystemSection, VersionIdent);
    return File;
}

std::string ReasonShown(const std::string& Reason) {
    return Reason;
}

std::string CodePageAdvice() {
    // Wine gives a program the code page of the user's locale, as this
    // program takes it.
    return " Run it in the locale that Halvora runs in (LC_ALL, LC_CTYPE or LANG), whose code "
           "page holds them.";
}

std::string RefusalAdvice(const std::string&) {
    return {};
}

TWriteForecast FileWriteForecast(const std::string& LinuxPath) {
    // The replacement's own checks, so that the foresight and the write agree.
    TReplacePlan Plan = PlanReplace(LinuxPath);
    TWriteForecast Forecast;
    if (Plan.Error == EFBIG)
        Forecast.Refusal = "it is rewritten in place, since " + Plan.Why +
                           ", and it is larger than the " + std::to_string(InPlaceBound >> 20) +
                           " MiB that such a rewrite keeps to put back should it fail";
    else if (Plan.Error != 0)
        Forecast.Refusal = std::string(std::strerror(Plan.Error));
    else if (Plan.InPlace)
        Forecast.InPlace = Plan.Why;
    return Forecast;
}
