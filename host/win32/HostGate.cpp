// The host gate on Windows: the host found in this system's registry, and its
// file opened for reading through the system before the profile functions
// read it, since they give the default for a file they cannot open.
#include "host/HostGateParts.h"
#include "host/HostOperation.h"
#include "host/HostProduct.h"
#include "platform/system/win32/SystemError.h"
#include "platform/system/win32/Windows.h"
#include "platform/text/CodePage.h"

namespace {

// The system's reason why Path cannot be opened with Access; nothing when it
// opens as a file on a disk.
std::optional<std::string> OpenRefusal(const std::string& Path, DWORD Access) {
    HANDLE File =
        CreateFileA(Path.c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE)
        return AnsiToUtf8(SystemErrorText(GetLastError()));
    DWORD Type = GetFileType(File);
    CloseHandle(File);
    if (Type != FILE_TYPE_DISK)
        return std::string("not a regular file");
    return std::nullopt;
}

} // namespace

THostGate PassHostGate() {
    if (!HostInstalled())
        return GateStopped(THostFault::NotInstalled, NotInstalledReason(std::nullopt), "");
    THostGate Gate;
    Gate.ConfigFile = HostConfigFileName();
    const std::string Shown = AnsiToUtf8(Gate.ConfigFile);
    // The profile functions take no longer path, and would read the default.
    std::optional<std::string> Refusal =
        Gate.ConfigFile.size() >= MAX_PATH
            ? "longer than a Windows path may be (" + std::to_string(MAX_PATH - 1) + " characters)"
            : OpenRefusal(Gate.ConfigFile, GENERIC_READ);
    if (Refusal) {
        // A file that is there but cannot be read is not a host too old.
        DWORD Attributes = GetFileAttributesA(Gate.ConfigFile.c_str());
        bool Missing = Attributes == INVALID_FILE_ATTRIBUTES;
        Gate.Fault = Missing ? THostFault::NoConfigFile : THostFault::ConfigUnreadable;
        Gate.Path = Shown;
        Gate.Reason = UnreadableConfigReason(Gate.ConfigFile, std::nullopt, *Refusal);
        return Gate;
    }
    PassVersionGate(Gate, Shown, std::nullopt);
    return Gate;
}

std::optional<std::string> WriteRefusal(const std::string& Path) {
    return OpenRefusal(Path, GENERIC_WRITE | DELETE);
}

std::string WriteFailureText(const EIniFileException& E, const THostGate& Gate) {
    std::optional<std::string> Reason = WriteRefusal(Gate.ConfigFile);
    if (!Reason)
        Reason = E.GetReason().empty() ? "the write failed" : AnsiToUtf8(E.GetReason());
    return WriteFailureText(E.GetMessage(), Gate, *Reason);
}
