// What each platform's command-line part (linux/CommandLineSystem.cpp in a
// Wine prefix, win32/CommandLineSystem.cpp on Windows) gives the shared part
// (CommandLine.cpp): its command's name, its option table, its exit codes,
// where it looks for the host, how text reaches the terminal, and the run
// on the host once the options are parsed.
#pragma once

#include "app/CommandLine.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The commands a modifier goes with, one bit (1 << TAction) each.
constexpr unsigned Commands(std::initializer_list<TAction> Actions) {
    unsigned Bits = 0;
    for (TAction Action : Actions)
        Bits |= 1u << Action;
    return Bits;
}

// One option: a row of the table from which the usage, the help's lines, the
// parser and the sentences about options that exclude each other or go
// together are made.
struct TOptionRow {
    enum TKind {
        Command,  // says what to do (Action); one command a run
        Modifier, // changes the commands of GoesWith
        Refused,  // known but not for this platform: Help is why, after the name
    };
    const char* Name; // "--status"
    TKind Kind;
    // Take and leave Options as they are for this row's Value (empty where
    // the row takes none); a refusal, or empty. Null: nothing to take.
    std::string (*Take)(TOptions& Options, std::string_view Value) = nullptr;
    const char* Value = nullptr; // the value's name, "DIR"; null: none
    TAction Action = NoAction;   // a command's
    unsigned GoesWith = 0;       // a modifier's commands (Commands())
    const char* Help = "";       // the help's words; a line break goes on under them
    const char* Alias = nullptr; // another spelling, "-h"
    const char* Alias2 = nullptr;
};

// The rows that every platform has, for the platform's table.
std::string TakeSet(TOptions& Options, std::string_view Value);
std::string TakeCheck(TOptions& Options, std::string_view);
std::string TakeQuiet(TOptions& Options, std::string_view);
std::string TakeJson(TOptions& Options, std::string_view);
inline constexpr TOptionRow StatusOption{"--status",
                                         TOptionRow::Command,
                                         nullptr,
                                         nullptr,
                                         Status,
                                         0,
                                         "print the stored protocol, ftp or http"};
inline constexpr TOptionRow SetOption{
    "--set",
    TOptionRow::Command,
    TakeSet,
    "http|ftp",
    Set,
    0,
    "settle the host on the protocol: http is Protocol=http with\n"
    "InitDir=korvane/oBRX, ftp is both keys absent"};
inline constexpr TOptionRow CheckOption{"--check",
                                        TOptionRow::Modifier,
                                        TakeCheck,
                                        nullptr,
                                        NoAction,
                                        Commands({Set}),
                                        "with --set, say what would be done and write nothing"};
inline constexpr TOptionRow QuietOption{
    "--quiet",
    TOptionRow::Modifier,
    TakeQuiet,
    nullptr,
    NoAction,
    Commands({Set}),
    "with --set, print nothing on success (--json's object is\nprinted all the same)"};
inline constexpr TOptionRow HelpOption{"--help", TOptionRow::Command, nullptr, nullptr, Help,
                                       0,        "print this help",   "-h"};
inline constexpr TOptionRow VersionOption{
    "--version", TOptionRow::Command, nullptr, nullptr, Version, 0, "print the version"};

// The command's name, in the usage, the hint to --help, the messages and the
// version.
extern const char* const CommandName;
// What the command does without arguments, for the usage; null where it
// then has no use of its own.
extern const char* const WithoutArguments;
// The options in the order the help gives them: the rows above and the
// platform's own.
std::span<const TOptionRow> OptionTable();
// Each exit code that occurs here and what it means here; its kind is the
// shared part's.
struct TExitMeaning {
    TExitCode Code;
    const char* Meaning;
};
std::span<const TExitMeaning> ExitMeanings();
// The help's closing paragraph: where the host is looked for.
std::string WhereLooked();
// Where the host's key is read, as a report of a value read there names it
// ("in the registry's 32-bit view").
std::string RegistryPlace();
// Writes UTF-8 Text to standard output or standard error as the platform
// shows it.
void WriteOutput(const std::string& Text);
void WriteError(const std::string& Text);
// Hands what WriteOutput still holds to the system. Nothing when every write
// to standard output since the last call succeeded, else the system's reason
// for the first that failed ("No space left on device"); the next call starts
// afresh.
std::optional<std::string> OutputFailure();
// The command that the options name, after parsing: --status and --set, and
// where there are prefixes --list-prefixes.
int RunOnHost(const TOptions& Options);
