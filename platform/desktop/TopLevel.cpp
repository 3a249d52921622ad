#include "platform/desktop/TopLevel.h"

#include "platform/desktop/Boxes.h"
#include "platform/desktop/Forms.h"
#include "platform/system/SysUtils.h"

#include <cstdio>

namespace {

// Without a display there is no box to show: the sentence goes to standard
// error instead, and the error that led here stays unsaid.
void ShowApplicationError(const std::string& ClassName, const std::string& Message) {
    try {
        Application->Initialize();
    } catch (const ENoDisplay& E) {
        std::fprintf(stderr, "%s\n", E.GetMessage().c_str());
        return;
    }
    ShowBox(ErrorBoxContent("Application Error",
                            UnexpectedErrorHeading(ClassName) + "\n" + WithFinalPeriod(Message)));
}

} // namespace

int RunProgram(const std::function<void()>& Body) {
    int ExitCode = 0;
    try {
        Body();
    } catch (const ENoDisplay& E) {
        std::fprintf(stderr, "%s\n", E.GetMessage().c_str());
        ExitCode = 1;
    } catch (const Exception& E) {
        ShowApplicationError(E.GetClassName(), E.GetMessage());
        ExitCode = 1;
    } catch (const std::exception& E) {
        ShowApplicationError(ExceptionClassName(E), E.what());
        ExitCode = 1;
    } catch (...) {
        ShowApplicationError("(unknown type)", "Unknown exception");
        ExitCode = 1;
    }
    Application->Finalize();
    return ExitCode;
}
