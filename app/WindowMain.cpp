// The window program: on Linux flprotocol-window, which flprotocol starts
// when it is given no arguments; on Windows flprotocol.exe.
#include "app/Startup.h"
#include "platform/desktop/TopLevel.h"

int main() {
    int ExitCode = 0;
    int Result = RunProgram([&ExitCode] { ExitCode = ProgramMain(); });
    return Result != 0 ? Result : ExitCode;
}
