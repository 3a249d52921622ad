// flprotocol: with arguments the command line, which needs neither a display
// nor the GUI libraries; without, the window program, which is kept in a
// program of its own so that the command line never loads them.
#include "app/CommandLine.h"
#include "platform/system/StandardError.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The folder of this program's own file; empty when it cannot be told. Never
// the current folder: a window program found there would be anybody's.
std::string OwnFolder() {
    char Path[PATH_MAX];
    ssize_t Length = readlink("/proc/self/exe", Path, sizeof Path - 1);
    if (Length <= 0)
        return {};
    std::string Self(Path, static_cast<size_t>(Length));
    return Self.substr(0, Self.rfind('/'));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        int Code = RunCommandLine(argc, argv);
        // The output's close may report what its writes did not (a file
        // system that writes late); a failure said already is not said twice.
        if (std::fclose(stdout) != 0 && Code == ExitDone) {
            PrintError(std::string("write error: ") + std::strerror(errno));
            return ExitFailed;
        }
        return Code;
    }
    std::string Folder = OwnFolder();
    if (Folder.empty()) {
        PrintError(std::string("the window program cannot be found: ") + std::strerror(errno));
        return 1;
    }
    char* Args[] = {argv[0] ? argv[0] : const_cast<char*>("flprotocol"), nullptr};
    std::string Tried;
    for (const char* Relative : {"/flprotocol-window", "/" FLP_WINDOW_PROGRAM}) {
        std::string Program = Folder + Relative;
        execv(Program.c_str(), Args);
        Tried += "\n  " + Program + ": " + std::strerror(errno);
    }
    PrintError("the window program cannot be started:" + Tried);
    return 1;
}
