// The host gate in a Wine prefix, the write check and the sentences of a
// refused write, on Linux.
#include "host/HostOperation.h"

#include "host/HostGateParts.h"
#include "host/HostProduct.h"
#include "host/linux/HostInPrefix.h"
#include "platform/files/linux/Descriptor.h"
#include "platform/profile/IniFiles.h"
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

// Opens Path as a regular file, as every read opens it, so that no device or
// FIFO is ever opened: 0 when it opens, else the errno (ENODEV for what is not
// a regular file). Raises EInOutError when the system fails to open it.
int OpenError(const std::string& Path) {
    int Fd = OpenRegularFile(Path);
    if (Fd >= 0) {
        close(Fd);
        return 0;
    }
    int Error = errno;
    if (IsReadFault(Error))
        throw EInOutError("Unable to read " + Utf8ToAnsi(Path) + ": " + ErrorText(Error));
    return Error == EINVAL ? ENODEV : Error;
}

std::string Reason(int Error) {
    return Error == ENODEV ? "not a regular file" : std::strerror(Error);
}

} // namespace

THostGate PassHostGate() {
    const std::string Prefix = WinePrefixPath();
    const std::string Shown = ShownName(Prefix);
    struct stat Status;
    if (stat(Prefix.c_str(), &Status) != 0)
        return GateStopped(THostFault::NotPrefix,
                           Shown + " is not a Wine prefix: " + std::strerror(errno) + ".", Prefix);
    if (!S_ISDIR(Status.st_mode))
        return GateStopped(THostFault::NotPrefix, Shown + " is not a Wine prefix: not a folder.",
                           Prefix);
    // The host's lookup reads the registry through this same open.
    TMachineRegistry Machine;
    const std::string& Registry = Machine.GetPath();
    if (int Error = Machine.GetOpenError(); Error == ENOENT || Error == ENOTDIR)
        return GateStopped(THostFault::NotPrefix,
                           Shown + " is not a Wine prefix: it holds no system.reg.", Prefix);
    else if (Error != 0)
        return GateStopped(THostFault::RegistryUnreadable,
                           "The registry " + ShownName(Registry) +
                               " cannot be read: " + Reason(Error) + ".",
                           Registry);
    if (!HostInstalled())
        return GateStopped(THostFault::NotInstalled, NotInstalledReason(Shown), Registry);
    THostGate Gate;
    Gate.ConfigFile = HostConfigFileName();
    Gate.ConfigPath = ResolveWindowsPath(Gate.ConfigFile);
    const std::string Windows = ShownName(AnsiToUtf8(Gate.ConfigFile));
    if (!Gate.ConfigPath) {
        Gate.Fault = THostFault::NoConfigFile;
        Gate.Reason =
            "The host's configuration file " + Windows + " cannot be named in " + Shown + ".";
        return Gate;
    }
    if (int Error = OpenError(*Gate.ConfigPath); Error != 0) {
        // A file that is there but cannot be read is not a host too old.
        bool Missing = Error == ENOENT || Error == ENOTDIR;
        Gate.Fault = Missing ? THostFault::NoConfigFile : THostFault::ConfigUnreadable;
        Gate.Path = *Gate.ConfigPath;
        Gate.Reason = UnreadableConfigReason(Gate.ConfigFile, Gate.ConfigPath, Reason(Error));
        return Gate;
    }
    PassVersionGate(Gate, *Gate.ConfigPath, Gate.ConfigPath);
    return Gate;
}

bool HostKeyInPrefix(const std::string& Prefix) {
    return MachineKeyExists(Prefix, &HostKeyPath[0]);
}

std::string WineServerWarning(const std::string& Prefix) {
    // The command is one a shell takes as it stands.
    std::string Shell = QuotedName(Prefix);
    if (Shell == Prefix &&
        Prefix.find_first_of(" \t\"'$`\\!*?[]{}()<>|&;#~=") != std::string::npos) {
        Shell.assign(1, '\'');
        for (char C : Prefix) {
            if (C == '\'')
                Shell.append("'\\''");
            else
                Shell.push_back(C);
        }
        Shell.push_back('\'');
    }
    return "warning: a Wine server is running for " + ShownName(Prefix) +
           "; the registry on disk may not show a change made since it started. End it with: "
           "WINEPREFIX=" +
           Shell + " wineserver -k";
}

std::optional<std::string> WriteRefusal(const std::string& LinuxPath) {
    struct stat Status;
    if (stat(LinuxPath.c_str(), &Status) == 0) {
        if (!S_ISREG(Status.st_mode))
            return Reason(S_ISDIR(Status.st_mode) ? EISDIR : ENODEV);
        // A file without any write permission bit is read-only for root too.
        if ((Status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return std::string(std::strerror(EACCES));
        if (faccessat(AT_FDCWD, LinuxPath.c_str(), W_OK, AT_EACCESS) != 0)
            return std::string(std::strerror(errno));
        return std::nullopt;
    }
    if (errno != ENOENT)
        return std::string(std::strerror(errno));
    size_t Slash = LinuxPath.rfind('/');
    std::string Folder = Slash == std::string::npos ? "." : LinuxPath.substr(0, Slash + 1);
    if (faccessat(AT_FDCWD, Folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::string(std::strerror(errno));
    return std::nullopt;
}

std::string WriteFailureText(const EIniFileException& E, const THostGate& Gate) {
    std::optional<std::string> Reason;
    if (Gate.ConfigPath)
        Reason = WriteRefusal(*Gate.ConfigPath);
    if (!Reason)
        Reason = E.GetReason().empty() ? "the write failed" : E.GetReason();
    return WriteFailureText(E.GetMessage(), Gate, *Reason);
}
