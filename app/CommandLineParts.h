// What the command line's shared part (CommandLine.cpp) and its platform part
// (linux/CommandLineSystem.cpp on Linux, win32/CommandLineSystem.cpp on
// Windows) give each other. For the command line's own sources.
#pragma once

#include "app/CommandLine.h"
#include "host/HostGate.h"
#include "host/HostSwitch.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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

// Given by the platform part.

// The command's name as the usage and the messages give it.
extern const char* const CommandName;
// Whether the platform has Wine prefixes: --prefix and --list-prefixes.
extern const bool HasPrefixes;
// The help's closing paragraph: where the host is looked for.
std::string WhereLooked();
// Whether two values of --prefix name the same folder.
bool SamePrefix(const std::string& A, const std::string& B);
// Writes UTF-8 Text to standard output or standard error as the platform
// shows it.
void WriteOutput(const std::string& Text);
void WriteError(const std::string& Text);
// Hands what WriteOutput still holds to the system. Nothing when every write
// to standard output since the last call succeeded, else the system's reason
// for the first that failed ("No space left on device"); the next call starts
// afresh.
std::optional<std::string> OutputFailure();
// --status and --set, after parsing; --list-prefixes where there are prefixes.
int StatusOrSet(const TOptions& Options);
int ListHostPrefixes(const TOptions& Options);

// Given by the shared part.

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
// settles both keys in one replacement, or with --check foresees a refused
// write (WriteRefusal) short of writing; and prints what it found and did.
// A failure names the host's file by its Linux path where the gate gave one,
// else by its Windows path. With --json, "prefix" is given when Prefix is,
// "config" has "linux" when the gate named the file there, and
// "wineserver_running" comes when AfterGate answers. Returns the exit code;
// raises what the gate and the reads raise.
int SwitchHost(const TOptions& Options, const std::optional<std::string>& Prefix,
               const std::function<std::optional<bool>()>& AfterGate = {});
