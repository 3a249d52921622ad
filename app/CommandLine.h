// The command line for scripts: the same host rules as the window, without a
// window or a display. What CommandLine.cpp gives: the entry (RunCommandLine),
// the exit codes, and to the platform parts (CommandLineSystem.h) the parsed
// options, the output and the steps of --status and --set. Its synopsis and
// its options are those of the option table (CommandLine.cpp with the
// platform's rows).
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

// Exit codes; what each means is its row of ExitCodeTable().
enum TExitCode {
    ExitDone = 0,
    ExitFailed = 1,
    ExitUsage = 2,
    ExitNotInstalled = 3,
    ExitTooOld = 4,
    ExitReadError = 5,
    ExitNotOwner = 6,
    ExitNoConfigFile = 7,
    ExitNotPrefix = 8
};

// Each exit code that occurs on this platform, with the word that names it in
// the JSON error object ("kind") and its meaning here, as --help, the manual
// page and README give them.
struct TExitCodeRow {
    TExitCode Code;
    const char* Kind;
    const char* Meaning;
};
std::span<const TExitCodeRow> ExitCodeTable();

// Runs the command that the arguments name and returns the exit code. Output
// goes to standard output, errors to standard error (UTF-8).
int RunCommandLine(int argc, char** argv);

using TJson = nlohmann::ordered_json;

enum TAction { NoAction, Status, Set, ListPrefixes, Help, Version };

struct TOptions {
    TAction Action = NoAction;
    std::string Target;
    std::optional<std::string> Prefix;
    bool Check = false;
    bool Quiet = false;
    bool Json = false;
};

// A failure: the exit code, the message (UTF-8, names quoted), the path it
// concerns, and the host's version (ANSI) once it has been read.
struct TFailure {
    TExitCode Code;
    std::string Message;
    std::string Path;
    std::optional<std::string> Version = std::nullopt;
};

// Words set in lines of at most 79 columns, the last ended too.
std::string Filled(const std::string& Words);

// Text on standard output; one line on standard error, after the
// command's name.
void Out(const std::string& Text);
void Err(const std::string& Text);
// Bytes from the file system in the JSON: valid UTF-8 is a string; anything
// else is an array of its bytes, as numbers.
TJson JsonPath(const std::string& Bytes);
// Value on one line of standard output.
void OutJson(const TJson& Value);
// Prints Failure on standard error (and as JSON with --json); returns its code.
int Fail(const TOptions& Options, const TFailure& Failure);
// A usage error: Why and the hint to --help on standard error (and as JSON
// with --json); returns ExitUsage.
int UsageError(const TOptions& Options, const std::string& Why);
// --status and --set on the host in the prefix in use (on Windows, the
// system's), the same on every platform: passes the gate (PassHostGate),
// whose fault is the failure; then calls AfterGate when given; with --set
// settles both keys in one replacement, or with --check foresees the write
// (ForeseeWrite) short of writing: a refusal is the failure, and a change
// that would be made in place says so and why ("in_place" in the JSON); and
// prints what it found and did.
// A failure names the host's file by its Linux path where the gate gave one,
// else by its Windows path; a read of the file that fails is exit code 5,
// the file named. With --json, "prefix" is given when Prefix is, "config"
// has "linux" when the gate named the file there, and "wineserver_running"
// comes when AfterGate answers. Returns the exit code; raises what the gate
// raises.
int SwitchHost(const TOptions& Options, const std::optional<std::string>& Prefix,
               const std::function<std::optional<bool>()>& AfterGate = {});
