// The command line's part on Windows: the host found in this system's
// registry, and text shown in the console in Unicode and given to a pipe or a
// file in UTF-8.
#include "app/CommandLineSystem.h"
#include "host/HostProduct.h"
#include "platform/system/win32/SystemError.h"
#include "platform/system/win32/Windows.h"
#include "platform/text/CodePage.h"

#include <utility>

// The program's file, flprotocol-cli.exe: one name in the usage, the
// messages and the version.
const char* const CommandName = "flprotocol-cli";
const char* const WithoutArguments = nullptr; // the window is flprotocol.exe

namespace {

// Windows has no Wine prefix: its options are known, and refused with why.
constexpr const char NoPrefixHere[] =
    "is for a Wine prefix, and there is none here: the host is found in this system's registry.";

const TOptionRow Rows[] = {
    StatusOption,
    SetOption,
    CheckOption,
    QuietOption,
    {"--json", TOptionRow::Modifier, TakeJson, nullptr, NoAction, Commands({Status, Set}),
     "print one JSON object"},
    // "/?" as every Windows program takes it.
    {"--help", TOptionRow::Command, nullptr, nullptr, Help, 0, "print this help", "-h", "/?"},
    VersionOption,
    {"--prefix", TOptionRow::Refused, nullptr, nullptr, NoAction, 0, NoPrefixHere},
    {"--list-prefixes", TOptionRow::Refused, nullptr, nullptr, NoAction, 0, NoPrefixHere},
};

// Exit codes 6 and 8 are a Wine prefix's, and there is no system.reg.
const TExitMeaning Meanings[] = {
    {ExitDone, "done, changed or not"},
    {ExitFailed, "the write was refused (\"Unable to write to ...\"), the output could not be "
                 "written, or an unexpected error"},
    {ExitUsage, "a bad option or value"},
    {ExitNotInstalled, "Halvora not installed"},
    {ExitTooOld, "Halvora older than version 5"},
    {ExitReadError, "the host's file could not be read to its end"},
    {ExitNoConfigFile, "the host's configuration file is missing or unreadable"},
};

} // namespace

std::span<const TOptionRow> OptionTable() {
    return Rows;
}

std::span<const TExitMeaning> ExitMeanings() {
    return Meanings;
}
std::string RegistryPlace() {
    return "in the registry's 32-bit view";
}

std::string WhereLooked() {
    return Filled(std::string("The host is the one that HKEY_LOCAL_MACHINE") + HostKeyPath +
                  " names (ServerPath), in the registry's 32-bit view.");
}

namespace {

// The system's code for the first write to standard output that failed; 0
// while none has.
DWORD OutputError = 0;

// The console's own code page (OEM) is not the ANSI one, and neither holds
// every character: a console is given UTF-16, anything else UTF-8. Returns
// the system's code when a write fails, else 0. A program started without
// the handle (nothing to write to) has nothing to fail.
DWORD Write(DWORD Which, const std::string& Text) {
    HANDLE Handle = GetStdHandle(Which);
    if (Handle == nullptr || Handle == INVALID_HANDLE_VALUE || Text.empty())
        return 0;
    DWORD Mode;
    DWORD Done = 0;
    if (GetConsoleMode(Handle, &Mode)) {
        std::u16string Units = Utf8ToUtf16(Text);
        std::wstring Wide(Units.begin(), Units.end());
        for (size_t At = 0; At < Wide.size(); At += Done)
            if (!WriteConsoleW(Handle, Wide.data() + At, static_cast<DWORD>(Wide.size() - At),
                               &Done, nullptr))
                return GetLastError();
            else if (Done == 0)
                return ERROR_WRITE_FAULT;
        return 0;
    }
    for (size_t At = 0; At < Text.size(); At += Done)
        if (!WriteFile(Handle, Text.data() + At, static_cast<DWORD>(Text.size() - At), &Done,
                       nullptr))
            return GetLastError();
        else if (Done == 0)
            return ERROR_WRITE_FAULT;
    return 0;
}

} // namespace

void WriteOutput(const std::string& Text) {
    if (DWORD Error = Write(STD_OUTPUT_HANDLE, Text); Error != 0 && OutputError == 0)
        OutputError = Error;
}

// The writes are the system's own, unbuffered: what failed has failed there.
std::optional<std::string> OutputFailure() {
    if (DWORD Error = std::exchange(OutputError, 0))
        return SystemErrorText(Error);
    return std::nullopt;
}

void WriteError(const std::string& Text) {
    Write(STD_ERROR_HANDLE, Text);
}

int RunOnHost(const TOptions& Options) {
    return SwitchHost(Options, std::nullopt);
}
