// flprotocol-cli.exe: the command line on Windows, a console program. Its
// arguments come in the ANSI code page, as the program's own text is.
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    return RunCommandLine(argc, argv);
}
