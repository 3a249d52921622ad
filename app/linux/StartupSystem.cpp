// Start-up's part in a Wine prefix: the prefix settled before the gate, and
// the true reasons said on standard error.
#include "app/StartupSystem.h"
#include "app/Startup.h"
#include "app/linux/PrefixChoice.h"
#include "app/linux/PrefixChooser.h"
#include "app/linux/SettlePrefix.h"
#include "host/linux/HostInPrefix.h"
#include "platform/desktop/Dialogs.h"
#include "platform/system/StandardError.h"
#include "platform/text/CodePage.h"
#include "platform/wine/linux/WinePrefix.h"
#include "platform/wine/linux/WineServer.h"

// In a Wine prefix the reason goes to standard error.
void TellReason(const std::string& Text) {
    PrintError(Text);
}

bool SettlePlatform(int& ExitCode) {
    return SettlePrefix(ExitCode);
}

bool SettlePrefix(int& ExitCode) {
    // The window takes no --prefix, so only the environment and the launchers' prefixes decide.
    TPrefixChoice Choice = ChoosePrefix(std::nullopt);
    switch (Choice.Kind) {
    case TPrefixChoice::Refused:
        PrintError(Choice.Error);
        ShowMessage(Choice.Error);
        ExitCode = 1;
        return false;
    case TPrefixChoice::Several: {
        // Cancel in the chooser ends the run with exit code 0, a choice and not a failure.
        std::optional<std::string> Chosen = ChoosePrefixInWindow(Choice.Found);
        if (!Chosen) {
            ExitCode = 0;
            return false;
        }
        Choice.Path = *Chosen;
        break;
    }
    case TPrefixChoice::NoneFound:
        // The run goes on with the default prefix in Path; only where the search went is said
        // here.
        PrintError(LookedMessage(Choice.Looked));
        break;
    case TPrefixChoice::Chosen:
        break;
    }
    if (std::string Note = AlsoHoldingMessage(Choice); !Note.empty())
        PrintError(Note);
    try {
        SetWinePrefixPath(Choice.Path);
    } catch (const EPrefixNotOwned& E) {
        PrintError(AnsiToUtf8(E.GetMessage()));
        ShowMessage(E.GetMessage());
        ExitCode = 1;
        return false;
    }
    // A running Wine server only gets a warning; the run goes on.
    if (WineServerRunning(Choice.Path))
        PrintError(WineServerWarning(Choice.Path));
    return true;
}
