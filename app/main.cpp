/*
 * Hands ProgramMain to RunProgram and returns the exit code it gives.
 */
#include "Startup.h"
#include "TopLevel.h"

int main() {
    return RunProgram(ProgramMain);
}
