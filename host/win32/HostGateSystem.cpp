// The gate's primitives on Windows: the host found in this system's registry,
// and its file opened for reading through the system before and, for a
// version they find absent, after the profile functions' read, since they
// give the default for a file they cannot open.
#include "host/HostGateSystem.h"

#include "host/HostGateSentences.h"
#include "host/HostProduct.h"
#include "platform/profile/IniFiles.h"
#include "platform/profile/win32/WritePath.h"
#include "platform/system/win32/SystemError.h"
#include "platform/system/win32/Windows.h"
#include "platform/text/CodePage.h"

#include <cstring>

namespace {

// Whether the system's Error says that nothing is at the path.
bool IsAbsence(DWORD Error) {
    return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND;
}

// Opens Path with Access as a file on a disk: its handle, or what refused it.
struct TOpened {
    HANDLE File = INVALID_HANDLE_VALUE;
    DWORD Error = ERROR_SUCCESS;
    std::optional<std::string> Refusal;
};

TOpened OpenFile(const std::string& Path, DWORD Access) {
    TOpened Opened;
    Opened.File =
        CreateFileA(Path.c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Opened.File == INVALID_HANDLE_VALUE) {
        Opened.Error = GetLastError();
        Opened.Refusal = AnsiToUtf8(SystemErrorText(Opened.Error));
    } else if (GetFileType(Opened.File) != FILE_TYPE_DISK) {
        CloseHandle(Opened.File);
        Opened.File = INVALID_HANDLE_VALUE;
        Opened.Refusal = std::string("not a regular file");
    }
    return Opened;
}

// The file's state from what refused its open.
THostFileRead Refused(const TOpened& Opened) {
    THostFileRead File;
    File.State = IsAbsence(Opened.Error) ? THostFileState::Missing : THostFileState::Refused;
    File.Refusal = *Opened.Refusal;
    return File;
}

// Whether the host's key is in the registry's 64-bit view, which the program
// does not read: the host's installer, a 32-bit one, writes it in the 32-bit
// view, and a key made by hand in the other one is not the host's. On 32-bit
// Windows there is one view, and the flag is ignored.
bool KeyIn64BitView() {
    HKEY Key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, &HostKeyPath[1], 0, KEY_READ | KEY_WOW64_64KEY, &Key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(Key);
    return true;
}

} // namespace

bool FindHost(THostGate& Gate) {
    if (!HostInstalled()) {
        std::string Reason = NotInstalledReason(std::nullopt);
        if (KeyIn64BitView())
            Reason += std::string(" The key is in the registry's 64-bit view only; the host's "
                                  "installer writes it in the 32-bit view, "
                                  "HKEY_LOCAL_MACHINE\\Software\\WOW6432Node") +
                      (HostKeyPath + std::strlen("\\Software")) +
                      ": reinstall Halvora, or copy the key there.";
        Gate = GateStopped(THostFault::NotInstalled, Reason, "");
        return false;
    }
    if (!ServerPathHeld(Gate, ""))
        return false;
    Gate.ConfigFile = HostConfigFileName();
    return true;
}

THostFileRead ReadHostFile(const THostGate& Gate) {
    // The profile functions take no longer path, and would read the default:
    // the file is there for all the gate can tell, and cannot be read.
    if (Gate.ConfigFile.size() >= MAX_PATH) {
        THostFileRead File;
        File.State = THostFileState::Refused;
        File.Refusal =
            "longer than a Windows path may be (" + std::to_string(MAX_PATH - 1) + " characters)";
        return File;
    }
    TOpened Opened = OpenFile(Gate.ConfigFile, GENERIC_READ);
    if (Opened.Refusal)
        return Refused(Opened);
    CloseHandle(Opened.File);
    THostFileRead File;
    File.Version = TIniFile(Gate.ConfigFile).ReadValue(SystemSection, VersionIdent);
    if (!File.Version) {
        // The profile functions read a file they cannot open as an empty one:
        // a version that is absent is only so from a file that still opens.
        TOpened Again = OpenFile(Gate.ConfigFile, GENERIC_READ);
        if (Again.Refusal)
            return Refused(Again);
        CloseHandle(Again.File);
    }
    return File;
}

std::string ReasonShown(const std::string& Reason) {
    return AnsiToUtf8(Reason);
}

std::string CodePageAdvice() {
    return " Set the system locale (the language for non-Unicode programs, in the Region "
           "settings' Administrative tab) to one whose code page holds them.";
}

std::string RefusalAdvice(const std::string& Windows) {
    // The folders a standard user may not change, as the environment names
    // them for this system.
    for (const char* Name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
        char Folder[MAX_PATH];
        DWORD N = GetEnvironmentVariableA(Name, Folder, sizeof Folder);
        if (N == 0 || N >= sizeof Folder)
            continue;
        std::string Prefix(Folder, N);
        while (!Prefix.empty() && Prefix.back() == '\\')
            Prefix.pop_back();
        if (Windows.size() > Prefix.size() && Windows[Prefix.size()] == '\\' &&
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, Windows.data(),
                           static_cast<int>(Prefix.size()), Prefix.data(),
                           static_cast<int>(Prefix.size())) == CSTR_EQUAL)
            return " Run it from an elevated prompt (\"Run as administrator\"): " +
                   AnsiToUtf8(Prefix) + " is changed by administrators only.";
    }
    return {};
}

TWriteForecast FileWriteForecast(const std::string& Path) {
    // The write's own checks, so that the foresight and the write agree.
    TWritePath Found = FindWritePath(Path);
    TWriteForecast Forecast;
    if (Found.Refusal)
        Forecast.Refusal = AnsiToUtf8(*Found.Refusal);
    else if (Found.InPlace)
        Forecast.InPlace = "its folder refuses new files";
    return Forecast;
}
