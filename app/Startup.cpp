#include "Startup.h"

#include "Dialogs.h"
#include "Forms.h"
#include "HostProduct.h"
#include "Unit1.h"

void StartUtility() {
    if (!HostInstalled()) {
        ShowMessage("Halvora not installed");
        return;
    }
    if (!HostVersionSupported()) {
        ShowMessage("You should have Halvora Version 5 or above to use this utility");
        return;
    }
    Application->CreateForm(FormChangeProtocol);
}

void ProgramMain() {
    Application->Initialize();
    Application->SetTitle("FL Protocol");
    StartUtility();
    Application->Run();
}
