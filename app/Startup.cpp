#include "app/Startup.h"

#include "app/PrefixChoice.h"
#include "app/PrefixChooser.h"
#include "app/StandardError.h"
#include "host/HostInPrefix.h"
#include "host/HostOperation.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Forms.h"
#include "platform/system/ProjectInfo.h"
#include "platform/text/CodePage.h"
#include "platform/wine/WinePrefix.h"
#include "platform/wine/WineServer.h"
#include "ui/Unit1.h"

#include <cstdio>

void StartUtility() {
    // The box says what it always has; standard error gives the true reason.
    THostGate Gate = PassHostGate();
    if (Gate.Fault != THostFault::None) {
        PrintError(Gate.Reason);
        // A host whose file cannot be read is installed: this is a failure
        // to report, not a version to upgrade.
        if (Gate.Fault == THostFault::ConfigUnreadable)
            throw EInOutError(Utf8ToAnsi(Gate.Reason));
        ShowMessage(GateBoxText(Gate.Fault));
        return;
    }
    // The error box keeps its text; standard error gives the true reason
    // too, for a refused change the file's Linux path and the system's word.
    Application->SetOnException([Gate](const std::exception& E) {
        if (const auto* Refused = dynamic_cast<const EIniFileException*>(&E))
            PrintError(WriteFailureText(*Refused, Gate));
        else
            PrintError(AnsiToUtf8(WithFinalPeriod(E.what())));
        Application->ShowException(E);
    });
    Application->CreateForm(FormChangeProtocol);
}

bool SettlePrefix(int& ExitCode) {
    TPrefixChoice Choice = ChoosePrefix(std::nullopt);
    switch (Choice.Kind) {
    case TPrefixChoice::Refused:
        PrintError(Choice.Error);
        ShowMessage(Choice.Error);
        ExitCode = 1;
        return false;
    case TPrefixChoice::Several: {
        std::optional<std::string> Chosen = ChoosePrefixInWindow(Choice.Found);
        if (!Chosen) {
            ExitCode = 0;
            return false;
        }
        Choice.Path = *Chosen;
        break;
    }
    case TPrefixChoice::NoneFound:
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
    if (WineServerRunning(Choice.Path))
        PrintError(WineServerWarning(Choice.Path));
    return true;
}

int ProgramMain() {
    Application->Initialize();
    Application->SetTitle(ProgramTitle);
    int ExitCode = 0;
    if (SettlePrefix(ExitCode))
        StartUtility();
    Application->Run();
    return ExitCode;
}
