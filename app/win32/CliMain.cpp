// flprotocol-cli.exe: the command line on Windows, a console program. Its
// arguments come in the ANSI code page, as the program's own text is.
#include "app/CommandLine.h"
#include "app/CommandLineSystem.h"
#include "platform/system/win32/Windows.h"

namespace {

// Started with a console of its own (a double-click in Explorer: no other
// process shares the console) and nothing to do, the program would show the
// usage error in a console that closes at once. It says what it is instead,
// and waits for a key so that it can be read.
bool OwnConsoleWithoutArguments(int argc) {
    DWORD Processes[2];
    DWORD Mode;
    return argc <= 1 && GetConsoleProcessList(Processes, 2) == 1 &&
           GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &Mode) &&
           GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &Mode);
}

void TellWhatItIsAndWait() {
    WriteOutput(Filled(std::string(CommandName) +
                       " is FL Protocol's command line, for a prompt and for scripts: run it "
                       "from Command Prompt or PowerShell with an option, for example " +
                       CommandName +
                       " --status, or --help for all of them. The window is flprotocol.exe, "
                       "\"FL Protocol\" in the Start menu.") +
                "\nPress a key to close this window.\n");
    HANDLE Input = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(Input);
    INPUT_RECORD Record;
    DWORD Read;
    while (ReadConsoleInputA(Input, &Record, 1, &Read) && Read == 1)
        if (Record.EventType == KEY_EVENT && Record.Event.KeyEvent.bKeyDown)
            return;
}

} // namespace

int main(int argc, char** argv) {
    if (OwnConsoleWithoutArguments(argc)) {
        TellWhatItIsAndWait();
        return ExitUsage;
    }
    return RunCommandLine(argc, argv);
}
