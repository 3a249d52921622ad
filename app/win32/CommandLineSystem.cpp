// The command line's part on Windows: the host found in this system's
// registry, text shown in the console in Unicode and given to a pipe or a file
// in UTF-8, and a write's refusal told with the system's reason.
#include "app/CommandLineParts.h"
#include "host/HostOperation.h"
#include "host/HostProduct.h"
#include "platform/profile/IniFiles.h"
#include "platform/system/win32/Windows.h"
#include "platform/text/CodePage.h"

const char* const CommandName = "flprotocol-cli"; // the program's file, flprotocol-cli.exe
const bool HasPrefixes = false;
std::string WhereLooked() {
    return Filled(std::string("The host is the one that HKEY_LOCAL_MACHINE") + HostKeyPath +
                  " names (ServerPath), in the registry's 32-bit view.");
}

namespace {

// The console's own code page (OEM) is not the ANSI one, and neither holds
// every character: a console is given UTF-16, anything else UTF-8.
void Write(DWORD Which, const std::string& Text) {
    HANDLE Handle = GetStdHandle(Which);
    if (Handle == nullptr || Handle == INVALID_HANDLE_VALUE || Text.empty())
        return;
    DWORD Mode;
    DWORD Done = 0;
    if (GetConsoleMode(Handle, &Mode)) {
        std::u16string Units = Utf8ToUtf16(Text);
        std::wstring Wide(Units.begin(), Units.end());
        for (size_t At = 0; At < Wide.size(); At += Done)
            if (!WriteConsoleW(Handle, Wide.data() + At, static_cast<DWORD>(Wide.size() - At),
                               &Done, nullptr) ||
                Done == 0)
                return;
        return;
    }
    for (size_t At = 0; At < Text.size(); At += Done)
        if (!WriteFile(Handle, Text.data() + At, static_cast<DWORD>(Text.size() - At), &Done,
                       nullptr) ||
            Done == 0)
            return;
}

} // namespace

void WriteOutput(const std::string& Text) {
    Write(STD_OUTPUT_HANDLE, Text);
}

void WriteError(const std::string& Text) {
    Write(STD_ERROR_HANDLE, Text);
}

int ListHostPrefixes(const TOptions& Options) {
    // Parsing refuses --list-prefixes here; nothing reaches this.
    return Fail(Options, {ExitUsage, "--list-prefixes is for a Wine prefix.", ""});
}

bool SamePrefix(const std::string& A, const std::string& B) {
    return A == B; // parsing refuses --prefix here first
}

int StatusOrSet(const TOptions& Options) {
    THostGate Gate = PassHostGate();
    std::optional<std::string> Version = VersionKnown(Gate);
    if (Gate.Fault != THostFault::None)
        return Fail(Options, {ExitFor(Gate.Fault), Gate.Reason, Gate.Path, Version});
    const std::string Shown = AnsiToUtf8(Gate.ConfigFile);
    TSwitch Result;
    if (Options.Action == Set) {
        try {
            Result =
                SwitchProtocol(Gate.ConfigFile, Options.Target, TSettle::BothKeys, Options.Check);
        } catch (const EIniFileException& E) {
            return Fail(Options, {ExitFailed, WriteFailureText(E, Gate), Shown, Version});
        }
        if (Options.Check && Result.Changed)
            if (std::optional<std::string> Reason = WriteRefusal(Gate.ConfigFile))
                return Fail(Options, {ExitFailed,
                                      "would fail: " +
                                          WriteFailureText(UnableToWriteMessage(Gate.ConfigFile),
                                                           Gate, *Reason),
                                      Shown, Version});
    } else {
        Result.Before = Result.After = ReadStoredKeys(Gate.ConfigFile);
    }
    return ReportSwitch(Options, Gate, Result, std::nullopt, std::nullopt);
}
