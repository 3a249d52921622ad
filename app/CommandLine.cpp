#include "app/CommandLine.h"

#include "app/PrefixChoice.h"
#include "host/HostOperation.h"
#include "host/HostProduct.h"
#include "platform/profile/IniFiles.h"
#include "platform/system/ProjectInfo.h"
#include "platform/system/SysUtils.h"
#include "platform/text/CodePage.h"
#include "platform/text/Quoting.h"
#include "platform/wine/LauncherPrefixes.h"
#include "platform/wine/WinePrefix.h"
#include "platform/wine/WineServer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

using TJson = nlohmann::ordered_json;

namespace {

const std::array<TExitCodeRow, 9> ExitCodes = {{
    {ExitDone, "done", "done, changed or not"},
    {ExitFailed, "failed",
     "the write was refused (\"Unable to write to ...\"), or an unexpected error"},
    {ExitUsage, "usage",
     "a bad option or value, a relative prefix, or several prefixes and no --prefix"},
    {ExitNotInstalled, "not-installed", "Halvora not installed"},
    {ExitTooOld, "too-old", "Halvora older than version 5"},
    {ExitReadError, "read-error", "a file could not be read: system.reg or the host's file"},
    {ExitNotOwner, "not-owner", "the prefix belongs to another user"},
    {ExitNoConfigFile, "no-config-file", "the host's configuration file is missing or unreadable"},
    {ExitNotPrefix, "not-prefix", "the folder is not a Wine prefix (missing, or no system.reg)"},
}};

const char UsageLines[] =
    "Usage:\n"
    "  flprotocol                    the window\n"
    "  flprotocol --status [--prefix DIR] [--json]\n"
    "  flprotocol --set http|ftp [--prefix DIR] [--check] [--quiet] [--json]\n"
    "  flprotocol --list-prefixes [--json]\n"
    "  flprotocol -h|--help\n"
    "  flprotocol --version\n";

const char OptionLines[] =
    "\nOptions:\n"
    "  --status           print the stored protocol, ftp or http\n"
    "  --set http|ftp     settle the host on the protocol: http is Protocol=http with\n"
    "                     InitDir=korvane/oBRX, ftp is both keys absent\n"
    "  --check            with --set, say what would be done and write nothing\n"
    "  --quiet            with --set, print nothing on success\n"
    "  --prefix DIR       use the Wine prefix DIR (an absolute path)\n"
    "  --json             print one JSON object (an array for --list-prefixes)\n"
    "  --list-prefixes    print each prefix that holds Halvora, one a line\n"
    "  -h, --help         print this help\n"
    "  --version          print the version\n";

const char TryHelp[] = "Try 'flprotocol --help'.\n";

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

void Out(const std::string& Text) {
    std::fwrite(Text.data(), 1, Text.size(), stdout);
}

void Err(const std::string& Text) {
    std::string Line = "flprotocol: " + Text + "\n";
    std::fwrite(Line.data(), 1, Line.size(), stderr);
}

// The rule for bytes from the file system in the JSON: valid UTF-8 is a
// string; anything else is an array of its bytes, as numbers, so that a
// script gets the path back whole (bytes(value) in Python) for --prefix.
TJson JsonPath(const std::string& Bytes) {
    if (IsValidUtf8(Bytes))
        return Bytes;
    TJson Array = TJson::array();
    for (char C : Bytes)
        Array.push_back(static_cast<unsigned char>(C));
    return Array;
}

TJson JsonOptional(const std::optional<std::string>& Ansi) {
    return Ansi ? TJson(JsonPath(AnsiToUtf8(*Ansi))) : TJson(nullptr);
}

void OutJson(const TJson& Value) {
    // Every string put in is valid UTF-8 already; the replacement only keeps
    // the output valid should one not be.
    Out(Value.dump(-1, ' ', false, TJson::error_handler_t::replace) + "\n");
}

const char* KindOf(TExitCode Code) {
    for (const TExitCodeRow& Row : ExitCodes)
        if (Row.Code == Code)
            return Row.Kind;
    return "failed";
}

void OutFailureJson(const TFailure& Failure) {
    TJson Error = {{"code", Failure.Code},
                   {"kind", KindOf(Failure.Code)},
                   {"message", Failure.Message},
                   {"path", Failure.Path.empty() ? TJson(nullptr) : JsonPath(Failure.Path)},
                   {"version", JsonOptional(Failure.Version)}};
    OutJson({{"error", Error}});
}

int Fail(const TOptions& Options, const TFailure& Failure) {
    Err(Failure.Message);
    if (Options.Json)
        OutFailureJson(Failure);
    return Failure.Code;
}

int UsageError(const TOptions& Options, const std::string& Why) {
    Err(Why);
    std::fwrite(TryHelp, 1, sizeof TryHelp - 1, stderr);
    if (Options.Json)
        OutFailureJson({ExitUsage, Why, ""});
    return ExitUsage;
}

std::string Quoted(std::string_view Arg) {
    return "\"" + QuotedName(Arg) + "\"";
}

// Parses argv into Options; an empty result means success. Options given
// twice must agree.
std::string Parse(int argc, char** argv, TOptions& Options) {
    auto SetAction = [&](TAction Action) {
        if (Options.Action != NoAction && Options.Action != Action)
            return false;
        Options.Action = Action;
        return true;
    };
    for (int I = 1; I < argc; ++I) {
        std::string_view Arg = argv[I];
        if (Arg == "-h")
            Arg = "--help";
        // "--set VALUE" and "--prefix VALUE" as well as the "=" forms.
        std::optional<std::string_view> Value;
        std::string_view Name = Arg;
        if (size_t Equals = Arg.find('='); Arg.starts_with("--") && Equals != Arg.npos) {
            Name = Arg.substr(0, Equals);
            Value = Arg.substr(Equals + 1);
        }
        bool TakesValue = Name == "--set" || Name == "--prefix";
        if (TakesValue && !Value) {
            if (I + 1 >= argc)
                return std::string(Name) + " needs a value.";
            Value = argv[++I];
        } else if (!TakesValue && Value) {
            return "unknown option " + Quoted(Arg) + ".";
        }
        bool Ok = true;
        if (Name == "--status")
            Ok = SetAction(Status);
        else if (Name == "--set") {
            if (*Value != "http" && *Value != "ftp")
                return "--set takes http or ftp, not " + Quoted(*Value) + ".";
            if (Options.Action == Set && Options.Target != *Value)
                return "--set is given twice, with different values.";
            Ok = SetAction(Set);
            Options.Target = *Value;
        } else if (Name == "--list-prefixes")
            Ok = SetAction(ListPrefixes);
        else if (Name == "--help")
            Ok = SetAction(Help);
        else if (Name == "--version")
            Ok = SetAction(Version);
        else if (Name == "--prefix") {
            if (Options.Prefix && WithoutTrailingSlashes(*Options.Prefix) !=
                                      WithoutTrailingSlashes(std::string(*Value)))
                return "--prefix is given twice, with different folders.";
            Options.Prefix = std::string(*Value);
        } else if (Name == "--check")
            Options.Check = true;
        else if (Name == "--quiet")
            Options.Quiet = true;
        else if (Name == "--json")
            Options.Json = true;
        else
            return "unknown option " + Quoted(Arg) + ".";
        if (!Ok)
            return "Give only one of --status, --set, --list-prefixes, --help and --version.";
    }
    if (Options.Action == NoAction)
        return "no command given.";
    if ((Options.Check || Options.Quiet) && Options.Action != Set)
        return "--check and --quiet go with --set only.";
    if (Options.Prefix && Options.Action != Status && Options.Action != Set)
        return "--prefix goes with --status and --set only.";
    if (Options.Json && Options.Action != Status && Options.Action != Set &&
        Options.Action != ListPrefixes)
        return "--json goes with --status, --set and --list-prefixes only.";
    return std::string();
}

// Words set in lines of at most 79 columns.
std::string Filled(const std::string& Words) {
    std::string Text, Line;
    size_t Start = 0;
    while (Start < Words.size()) {
        size_t End = std::min(Words.find(' ', Start), Words.size());
        std::string Word = Words.substr(Start, End - Start);
        if (!Line.empty() && Line.size() + 1 + Word.size() > 79) {
            Text += Line + "\n";
            Line.clear();
        }
        Line += (Line.empty() ? "" : " ") + Word;
        Start = End + 1;
    }
    return Text + Line + "\n";
}

std::string HelpText() {
    std::string Launchers;
    for (const std::string& Name : LauncherNames())
        Launchers += (Launchers.empty() ? "" : ", ") + Name;
    std::string Text = std::string(UsageLines) + OptionLines + "\n" +
                       Filled("The prefix is --prefix DIR, else $WINEPREFIX, else ~/.wine when it "
                              "holds Halvora, else the one prefix of the launchers (" +
                              Launchers + ") that holds it.") +
                       "\nExit codes:\n";
    for (const TExitCodeRow& Row : ExitCodes)
        Text += "  " + std::to_string(Row.Code) + "  " + Row.Meaning + "\n";
    return Text;
}

int ListHostPrefixes(const TOptions& Options) {
    std::vector<TLauncherPrefix> Found = PrefixesWithHost();
    if (Options.Json) {
        TJson Array = TJson::array();
        for (const TLauncherPrefix& P : Found)
            Array.push_back({{"launcher", P.Launcher},
                             {"name", JsonPath(P.Name)},
                             {"path", JsonPath(P.Path)},
                             {"owner", JsonPath(P.Owner)}});
        if (!Found.empty())
            OutJson(Array);
    } else {
        for (const TLauncherPrefix& P : Found)
            Out(QuotedName(P.Path) + "\n");
    }
    if (Found.empty())
        return Fail(Options,
                    {ExitNotInstalled,
                     "Halvora not installed\n" + LookedMessage(LauncherPlaces(HomeFolder())), ""});
    return ExitDone;
}

TExitCode ExitFor(THostFault Fault) {
    switch (Fault) {
    case THostFault::NotPrefix:
        return ExitNotPrefix;
    case THostFault::RegistryUnreadable:
        return ExitReadError;
    case THostFault::NotInstalled:
        return ExitNotInstalled;
    case THostFault::NoConfigFile:
    case THostFault::ConfigUnreadable:
        return ExitNoConfigFile;
    case THostFault::TooOld:
        return ExitTooOld;
    case THostFault::None:
        break;
    }
    return ExitDone;
}

TJson StoredJson(const TStoredKeys& Keys) {
    return {{"Protocol", JsonOptional(Keys.Protocol)}, {"InitDir", JsonOptional(Keys.InitDir)}};
}

int StatusOrSet(const TOptions& Options) {
    TPrefixChoice Choice = ChoosePrefix(Options.Prefix);
    switch (Choice.Kind) {
    case TPrefixChoice::Refused:
        return UsageError(Options, Choice.Error);
    case TPrefixChoice::Several: {
        std::string Text = "Halvora is installed in several Wine prefixes; name one with --prefix:";
        for (const TLauncherPrefix& P : Choice.Found)
            Text +=
                "\n  " + QuotedName(P.Path) + " (" + P.Launcher + ", " + QuotedName(P.Name) + ")";
        return Fail(Options, {ExitUsage, Text, ""});
    }
    case TPrefixChoice::NoneFound:
        return Fail(Options, {ExitNotInstalled,
                              "Halvora not installed\n" + LookedMessage(Choice.Looked), ""});
    case TPrefixChoice::Chosen:
        break;
    }
    if (std::string Note = AlsoHoldingMessage(Choice); !Note.empty())
        Err(Note);
    SetWinePrefixPath(Choice.Path);
    THostGate Gate = PassHostGate();
    // The gate reads the version last: it is known once the gate passes, and
    // for the fault it gives.
    std::optional<std::string> Version;
    if (Gate.Fault == THostFault::None || Gate.Fault == THostFault::TooOld)
        Version = Gate.Version;
    if (Gate.Fault != THostFault::None)
        return Fail(Options, {ExitFor(Gate.Fault), Gate.Reason, Gate.Path, Version});
    bool ServerRunning = WineServerRunning(Choice.Path);
    if (ServerRunning)
        Err(WineServerWarning(Choice.Path));

    TSwitch Result;
    if (Options.Action == Set) {
        // A refused write gives the system's reason; --check makes the same
        // checks the write would make, short of writing, to foresee it.
        try {
            Result =
                SwitchProtocol(Gate.ConfigFile, Options.Target, TSettle::BothKeys, Options.Check);
        } catch (const EIniFileException& E) {
            return Fail(Options,
                        {ExitFailed, WriteFailureText(E, Gate), *Gate.ConfigPath, Version});
        }
        if (Options.Check && Result.Changed)
            if (std::optional<std::string> Reason = WriteRefusal(*Gate.ConfigPath))
                return Fail(Options, {ExitFailed,
                                      "would fail: " +
                                          WriteFailureText(UnableToWriteMessage(Gate.ConfigFile),
                                                           Gate, *Reason),
                                      *Gate.ConfigPath, Version});
    } else {
        Result.Before = Result.After = ReadStoredKeys(Gate.ConfigFile);
    }

    std::string Before = AnsiToUtf8(StoredProtocolText(Result.Before));
    std::string After = AnsiToUtf8(StoredProtocolText(Result.After));
    if (Options.Json) {
        // "before" and "after" are the protocols the values mean; the keys
        // themselves, as they were and as they are (or would be), follow.
        TJson Object = {
            {"prefix", JsonPath(Choice.Path)},
            {"config",
             {{"windows", JsonPath(AnsiToUtf8(Gate.ConfigFile))},
              {"linux", JsonPath(*Gate.ConfigPath)}}},
            {"version", JsonPath(AnsiToUtf8(Gate.Version))},
            {"before", ProtocolShown(StoredProtocolText(Result.Before))},
            {"after", ProtocolShown(StoredProtocolText(Result.After))},
            {"stored_before", StoredJson(Result.Before)},
            {"stored_after", StoredJson(Result.After)},
            // What the file holds when the run ends, for the scripts that
            // read this field from before the two above.
            {"stored", StoredJson(Options.Check ? Result.Before : Result.After)},
            {"changed", Result.Changed},
        };
        if (Options.Check)
            Object["check"] = true;
        Object["wineserver_running"] = ServerRunning;
        OutJson(Object);
    } else if (Options.Action == Status) {
        Out(ProtocolShown(StoredProtocolText(Result.Before)) + "\n");
    } else if (!Options.Quiet) {
        if (!Result.Changed)
            Out("unchanged: " + QuotedName(After) + "\n");
        else
            Out(std::string(Options.Check ? "would change: " : "changed: ") + QuotedName(Before) +
                " -> " + After + "\n");
    }
    return ExitDone;
}

} // namespace

std::span<const TExitCodeRow> ExitCodeTable() {
    return ExitCodes;
}

int RunCommandLine(int argc, char** argv) {
    TOptions Options;
    if (std::string Why = Parse(argc, argv, Options); !Why.empty()) {
        // A usage error still answers a script that asked for JSON.
        for (int I = 1; I < argc; ++I)
            Options.Json = Options.Json || std::string_view(argv[I]) == "--json";
        return UsageError(Options, Why);
    }
    if (Options.Action == Help) {
        Out(HelpText());
        return ExitDone;
    }
    if (Options.Action == Version) {
        Out(std::string(ProgramName) + " " + ProgramVersion + "\n");
        return ExitDone;
    }
    try {
        if (Options.Action == ListPrefixes)
            return ListHostPrefixes(Options);
        return StatusOrSet(Options);
    } catch (const EInOutError& E) {
        return Fail(Options,
                    {ExitReadError, QuotedName(AnsiToUtf8(WithFinalPeriod(E.GetMessage()))), ""});
    } catch (const EPrefixNotOwned& E) {
        return Fail(Options, {ExitNotOwner, QuotedName(AnsiToUtf8(E.GetMessage())), ""});
    } catch (const Exception& E) {
        return Fail(Options, {ExitFailed,
                              UnexpectedErrorHeading(E.GetClassName()) + "\n" +
                                  AnsiToUtf8(WithFinalPeriod(E.GetMessage())),
                              ""});
    } catch (const std::exception& E) {
        return Fail(
            Options,
            {ExitFailed,
             UnexpectedErrorHeading(ExceptionClassName(E)) + "\n" + WithFinalPeriod(E.what()), ""});
    } catch (...) {
        return Fail(Options, {ExitFailed,
                              UnexpectedErrorHeading("(unknown type)") + "\n" +
                                  WithFinalPeriod("Unknown exception"),
                              ""});
    }
}
