// Start-up's part on Windows: the host is in this system's own registry, so
// nothing comes before the gate, and a window program's true reasons go to
// the debugger.
#include "app/StartupSystem.h"
#include "platform/system/StandardError.h"
#include "platform/system/win32/Windows.h"
#include "platform/text/CodePage.h"

void TellReason(const std::string& Text) {
    OutputDebugStringA(Utf8ToAnsi(ErrorLine(Text)).c_str());
}

bool SettlePlatform(int&) {
    return true;
}
