// The command line's part on Windows: the host found in this system's
// registry, and text shown in the console in Unicode and given to a pipe or a
// file in UTF-8.
#include "app/CommandLineParts.h"
#include "host/HostProduct.h"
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
    return SwitchHost(Options, std::nullopt);
}
