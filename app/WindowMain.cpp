// The window program, started by flprotocol when it is given no arguments.
#include "app/Startup.h"
#include "platform/desktop/TopLevel.h"

int main() {
    int ExitCode = 0;
    int Result = RunProgram([&ExitCode] { ExitCode = ProgramMain(); });
    return Result != 0 ? Result : ExitCode;
}
