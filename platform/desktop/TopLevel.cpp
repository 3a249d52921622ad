#include "TopLevel.h"

#include "Forms.h"
#include "MessageBoxes.h"
#include "SysUtils.h"

#include <typeinfo>

namespace {

void ShowApplicationError(const std::string& ClassName, const std::string& Message) {
    Application->Initialize();
    TScreenCenteredBox Box(QMessageBox::Critical, "Application Error",
                           "Exception " + ClassName + " in module flprotocol.\n" +
                               ErrorBoxText(Message));
    Box.addButton("OK", QMessageBox::AcceptRole);
    Box.exec();
}

} // namespace

int RunProgram(const std::function<void()>& Body) {
    int ExitCode = 0;
    try {
        Body();
    } catch (const Exception& E) {
        ShowApplicationError(E.GetClassName(), E.GetMessage());
        ExitCode = 1;
    } catch (const std::exception& E) {
        ShowApplicationError(typeid(E).name(), E.what());
        ExitCode = 1;
    }
    Application->Finalize();
    return ExitCode;
}
