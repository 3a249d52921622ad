// The command line for scripts: the same host rules as the window, without a
// window or a display. Its synopsis is the usage that --help prints, kept in
// CommandLine.cpp alone.
#pragma once

#include <span>

// Exit codes.
enum TExitCode {
    ExitDone = 0,   // done, changed or not
    ExitFailed = 1, // the write was refused, or an unexpected error
    ExitUsage = 2,  // unknown option, bad value, relative prefix
    ExitNotInstalled = 3,
    ExitTooOld = 4,
    ExitReadError = 5,    // a file could not be read to its end (EInOutError)
    ExitNotOwner = 6,     // the prefix belongs to another user
    ExitNoConfigFile = 7, // the host's configuration file is missing or unreadable
    ExitNotPrefix = 8     // the folder is not a Wine prefix (missing, or no system.reg)
};

// Each exit code with the word that names it in the JSON error object
// ("kind") and its meaning, as --help, the manual page and README give them.
struct TExitCodeRow {
    TExitCode Code;
    const char* Kind;
    const char* Meaning;
};
std::span<const TExitCodeRow> ExitCodeTable();

// Runs the command that the arguments name and returns the exit code. Output
// goes to standard output, errors to standard error (UTF-8).
int RunCommandLine(int argc, char** argv);
