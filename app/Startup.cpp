#include "app/Startup.h"

#include "app/StartupSystem.h"
#include "host/HostGate.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Forms.h"
#include "platform/system/ProjectInfo.h"
#include "platform/text/CodePage.h"
#include "ui/Unit1.h"

void StartUtility() {
    // The box says what it always has; the true reason is told beside it.
    THostGate Gate = PassHostGate();
    if (Gate.Fault != THostFault::None) {
        TellReason(Gate.Reason);
        // A host whose file cannot be read is installed: this is a failure
        // to report, not a version to upgrade.
        if (Gate.Fault == THostFault::ConfigUnreadable)
            throw EInOutError(Utf8ToAnsi(Gate.Reason));
        ShowMessage(GateBoxText(Gate.Fault));
        return;
    }
    // The error box keeps its text; the true reason is told too, for a
    // refused change the file's path and the system's word.
    Application->SetOnException([Gate](const std::exception& E) {
        if (const auto* Refused = dynamic_cast<const EIniFileException*>(&E))
            TellReason(WriteFailureText(*Refused, Gate));
        else
            TellReason(AnsiToUtf8(WithFinalPeriod(E.what())));
        Application->ShowException(E);
    });
    Application->CreateForm(FormChangeProtocol);
}

int ProgramMain() {
    Application->Initialize();
    Application->SetTitle(ProgramTitle);
    int ExitCode = 0;
    if (SettlePlatform(ExitCode))
        StartUtility();
    Application->Run();
    return ExitCode;
}
