// The command line's options, output, JSON and exit codes, and the steps of
// --status and --set, the same on every platform; where the host is and how
// text reaches the terminal are the platform part's (CommandLineParts.h).
#include "app/CommandLine.h"

#include "app/CommandLineParts.h"
#include "host/HostGate.h"
#include "host/HostProduct.h"
#include "host/HostSwitch.h"
#include "platform/profile/IniFiles.h"
#include "platform/system/ProjectInfo.h"
#include "platform/system/StandardError.h"
#include "platform/system/SysUtils.h"
#include "platform/text/CodePage.h"
#include "platform/text/Quoting.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace {

const std::array<TExitCodeRow, 9> ExitCodes = {{
    {ExitDone, "done", "done, changed or not"},
    {ExitFailed, "failed",
     "the write was refused (\"Unable to write to ...\"), the output could not be written, "
     "or an unexpected error"},
    {ExitUsage, "usage",
     "a bad option or value, a relative prefix, or several prefixes and no --prefix"},
    {ExitNotInstalled, "not-installed",
     "Halvora not installed (with --list-prefixes: in no prefix)"},
    {ExitTooOld, "too-old", "Halvora older than version 5"},
    {ExitReadError, "read-error", "a file could not be read: system.reg or the host's file"},
    {ExitNotOwner, "not-owner", "the prefix belongs to another user"},
    {ExitNoConfigFile, "no-config-file", "the host's configuration file is missing or unreadable"},
    {ExitNotPrefix, "not-prefix", "the folder is not a Wine prefix (missing, or no system.reg)"},
}};

// The help's lines for the options, in the order the help gives them; the
// prefix's options only where there are Wine prefixes.
enum TWhere { Everywhere, WithPrefixes, WithoutPrefixes };
struct TOptionLine {
    const char* Text;
    TWhere Where;
};
const TOptionLine OptionLines[] = {
    {"  --status           print the stored protocol, ftp or http\n", Everywhere},
    {"  --set http|ftp     settle the host on the protocol: http is Protocol=http with\n"
     "                     InitDir=korvane/oBRX, ftp is both keys absent\n",
     Everywhere},
    {"  --check            with --set, say what would be done and write nothing\n", Everywhere},
    {"  --quiet            with --set, print nothing on success\n", Everywhere},
    {"  --prefix DIR       use the Wine prefix DIR (an absolute path)\n", WithPrefixes},
    {"  --json             print one JSON object (an array for --list-prefixes)\n", WithPrefixes},
    {"  --json             print one JSON object\n", WithoutPrefixes},
    {"  --list-prefixes    print each prefix that holds Halvora, one a line\n", WithPrefixes},
    {"  -h, --help         print this help\n", Everywhere},
    {"  --version          print the version\n", Everywhere},
};

std::string UsageLines() {
    const std::string Name = std::string("  ") + CommandName;
    const std::string Prefix = HasPrefixes ? " [--prefix DIR]" : "";
    std::string Text = "Usage:\n";
    if (HasPrefixes)
        Text += Name + std::string(32 - Name.size(), ' ') + "the window\n";
    Text += Name + " --status" + Prefix + " [--json]\n";
    Text += Name + " --set http|ftp" + Prefix + " [--check] [--quiet] [--json]\n";
    if (HasPrefixes)
        Text += Name + " --list-prefixes [--json]\n";
    return Text + Name + " -h|--help\n" + Name + " --version\n";
}

std::string TryHelp() {
    return std::string("Try '") + CommandName + " --help'.\n";
}

// The meaning of an exit code here: those of a prefix only where there are
// prefixes (nothing elsewhere).
const char* MeaningHere(const TExitCodeRow& Row) {
    if (HasPrefixes)
        return Row.Meaning;
    if (Row.Code == ExitNotOwner || Row.Code == ExitNotPrefix)
        return nullptr;
    if (Row.Code == ExitNotInstalled)
        return "Halvora not installed";
    return Row.Code == ExitUsage ? "a bad option or value" : Row.Meaning;
}

} // namespace

void Out(const std::string& Text) {
    WriteOutput(Text);
}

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

void Err(const std::string& Text) {
    WriteError(ErrorLine(Text));
}

TJson JsonPath(const std::string& Bytes) {
    if (IsValidUtf8(Bytes))
        return Bytes;
    TJson Array = TJson::array();
    for (char C : Bytes)
        Array.push_back(static_cast<unsigned char>(C));
    return Array;
}

void OutJson(const TJson& Value) {
    // Every string put in is valid UTF-8 already; the replacement only keeps
    // the output valid should one not be.
    Out(Value.dump(-1, ' ', false, TJson::error_handler_t::replace) + "\n");
}

namespace {

TJson JsonOptional(const std::optional<std::string>& Ansi) {
    return Ansi ? TJson(JsonPath(AnsiToUtf8(*Ansi))) : TJson(nullptr);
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

TJson StoredJson(const TStoredKeys& Keys) {
    return {{ProtocolIdent, JsonOptional(Keys.Protocol)},
            {InitDirIdent, JsonOptional(Keys.InitDir)}};
}

std::string Quoted(std::string_view Arg) {
    return "\"" + ShownName(Arg) + "\"";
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
        if (!HasPrefixes && (Name == "--prefix" || Name == "--list-prefixes"))
            return std::string(Name) +
                   " is for a Wine prefix, and there is none here: the host is found in this "
                   "system's registry.";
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
            if (*Value != HttpProtocol && *Value != FtpProtocol)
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
            if (Options.Prefix && !SamePrefix(*Options.Prefix, std::string(*Value)))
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
            return HasPrefixes
                       ? "Give only one of --status, --set, --list-prefixes, --help and --version."
                       : "Give only one of --status, --set, --help and --version.";
    }
    if (Options.Action == NoAction)
        return "no command given.";
    if ((Options.Check || Options.Quiet) && Options.Action != Set)
        return "--check and --quiet go with --set only.";
    if (Options.Prefix && Options.Action != Status && Options.Action != Set)
        return "--prefix goes with --status and --set only.";
    if (Options.Json && Options.Action != Status && Options.Action != Set &&
        Options.Action != ListPrefixes)
        return HasPrefixes ? "--json goes with --status, --set and --list-prefixes only."
                           : "--json goes with --status and --set only.";
    return std::string();
}

std::string HelpText() {
    std::string Text = UsageLines() + "\nOptions:\n";
    for (const TOptionLine& Line : OptionLines)
        if (Line.Where == Everywhere || (Line.Where == WithPrefixes) == HasPrefixes)
            Text += Line.Text;
    Text += "\n" + WhereLooked() + "\nExit codes:\n";
    for (const TExitCodeRow& Row : ExitCodes)
        if (const char* Meaning = MeaningHere(Row))
            Text += "  " + std::to_string(Row.Code) + "  " + Meaning + "\n";
    return Text;
}

} // namespace

int Fail(const TOptions& Options, const TFailure& Failure) {
    Err(Failure.Message);
    if (Options.Json)
        OutFailureJson(Failure);
    return Failure.Code;
}

int UsageError(const TOptions& Options, const std::string& Why) {
    Err(Why);
    WriteError(TryHelp());
    if (Options.Json)
        OutFailureJson({ExitUsage, Why, ""});
    return ExitUsage;
}

namespace {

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

// The host's version when the gate has read it, for the failure's JSON.
std::optional<std::string> VersionKnown(const THostGate& Gate) {
    // The gate reads the version last: it is known once the gate passes, and
    // for the fault it gives.
    if (Gate.Fault == THostFault::None || Gate.Fault == THostFault::TooOld)
        return Gate.Version;
    return std::nullopt;
}

// A stored value as a line shows it: an empty one as "".
std::string ValueShown(const std::string& Utf8) {
    return Utf8.empty() ? "\"\"" : QuotedName(Utf8);
}

// Each key that differs, as "InitDir added", "Protocol removed" or
// "InitDir changed", in the order of the file.
std::string KeysChanged(const TStoredKeys& Before, const TStoredKeys& After) {
    std::string Text;
    auto Compare = [&](const char* Key, const std::optional<std::string>& Was,
                       const std::optional<std::string>& Is) {
        if (Was == Is)
            return;
        Text += std::string(Text.empty() ? "" : ", ") + Key +
                (!Was  ? " added"
                 : !Is ? " removed"
                       : " changed");
    };
    Compare(ProtocolIdent, Before.Protocol, After.Protocol);
    Compare(InitDirIdent, Before.InitDir, After.InitDir);
    return Text;
}

// Prints what --status or --set found and did, after a gate that passed.
int ReportSwitch(const TOptions& Options, const THostGate& Gate, const TSwitch& Result,
                 const std::optional<std::string>& Prefix, std::optional<bool> ServerRunning) {
    std::string Before = AnsiToUtf8(StoredProtocolText(Result.Before));
    std::string After = AnsiToUtf8(StoredProtocolText(Result.After));
    if (Options.Json) {
        // "before" and "after" are the protocols the values mean; the keys
        // themselves, as they were and as they are (or would be), follow.
        TJson Object;
        if (Prefix)
            Object["prefix"] = JsonPath(*Prefix);
        Object["config"]["windows"] = JsonPath(AnsiToUtf8(Gate.ConfigFile));
        if (Gate.ConfigPath)
            Object["config"]["linux"] = JsonPath(*Gate.ConfigPath);
        Object["version"] = JsonOptional(Gate.Version);
        Object["before"] = ProtocolShown(StoredProtocolText(Result.Before));
        Object["after"] = ProtocolShown(StoredProtocolText(Result.After));
        Object["stored_before"] = StoredJson(Result.Before);
        Object["stored_after"] = StoredJson(Result.After);
        // What the file holds when the run ends, for the scripts that read
        // this field from before the two above.
        Object["stored"] = StoredJson(Options.Check ? Result.Before : Result.After);
        Object["changed"] = Result.Changed;
        if (Options.Check)
            Object["check"] = true;
        if (ServerRunning)
            Object["wineserver_running"] = *ServerRunning;
        OutJson(Object);
    } else if (Options.Action == Status) {
        Out(ProtocolShown(StoredProtocolText(Result.Before)) + "\n");
    } else if (!Options.Quiet) {
        // The stored value's words, before and after; where they stay, what
        // else changed, so that a change never reads "http -> http".
        const std::string Changed = Options.Check ? "would change: " : "changed: ";
        if (!Result.Changed)
            Out("unchanged: " + ValueShown(After) + "\n");
        else if (Before != After)
            Out(Changed + ValueShown(Before) + " -> " + After + "\n");
        else
            Out(Changed + ValueShown(After) + " (" + KeysChanged(Result.Before, Result.After) +
                ")\n");
    }
    return ExitDone;
}

} // namespace

int SwitchHost(const TOptions& Options, const std::optional<std::string>& Prefix,
               const std::function<std::optional<bool>()>& AfterGate) {
    THostGate Gate = PassHostGate();
    std::optional<std::string> Version = VersionKnown(Gate);
    if (Gate.Fault != THostFault::None)
        return Fail(Options, {ExitFor(Gate.Fault), Gate.Reason, Gate.Path, Version});
    std::optional<bool> ServerRunning = AfterGate ? AfterGate() : std::nullopt;
    // The file as the system names it, and as the failures show it.
    const std::string SystemPath = Gate.ConfigPath.value_or(Gate.ConfigFile);
    const std::string Shown = Gate.ConfigPath.value_or(AnsiToUtf8(Gate.ConfigFile));

    TSwitch Result;
    if (Options.Action == Set) {
        // A refused write gives the system's reason; --check makes the same
        // checks the write would make, short of writing, to foresee it.
        try {
            Result = SettleBothKeys(Gate.ConfigFile, Options.Target, Options.Check);
        } catch (const EIniFileException& E) {
            return Fail(Options, {ExitFailed, WriteFailureText(E, Gate), Shown, Version});
        }
        if (Options.Check && Result.Changed)
            if (std::optional<std::string> Reason = WriteRefusal(SystemPath))
                return Fail(Options, {ExitFailed,
                                      "would fail: " +
                                          WriteFailureText(UnableToWriteMessage(Gate.ConfigFile),
                                                           Gate, *Reason),
                                      Shown, Version});
    } else {
        Result.Before = Result.After = ReadStoredKeys(Gate.ConfigFile);
    }
    return ReportSwitch(Options, Gate, Result, Prefix, ServerRunning);
}

std::span<const TExitCodeRow> ExitCodeTable() {
    return ExitCodes;
}

namespace {

int RunCommand(int argc, char** argv) {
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

} // namespace

int RunCommandLine(int argc, char** argv) {
    int Code = RunCommand(argc, argv);
    // A script that captures the output must not take a lost one for a
    // success; a failure already reported keeps its own code.
    if (std::optional<std::string> Why = OutputFailure()) {
        Err("write error: " + *Why);
        return Code == ExitDone ? ExitFailed : Code;
    }
    return Code;
}
