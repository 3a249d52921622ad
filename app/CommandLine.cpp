// The command line's options, output, JSON and exit codes, and the steps of
// --status and --set, the same on every platform; where the host is and how
// text reaches the terminal are the platform part's (CommandLineSystem.h),
// and so are the options that a platform has of its own.
#include "app/CommandLine.h"

#include "app/CommandLineSystem.h"
#include "host/HostGate.h"
#include "host/HostProduct.h"
#include "host/HostSwitch.h"
#include "platform/profile/IniFiles.h"
#include "platform/registry/Registry.h"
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
#include <utility>
#include <vector>

namespace {

// Each exit code's word in the JSON error object; what it means is the
// platform's (ExitMeanings).
const std::array<std::pair<TExitCode, const char*>, 9> ExitKinds = {{
    {ExitDone, "done"},
    {ExitFailed, "failed"},
    {ExitUsage, "usage"},
    {ExitNotInstalled, "not-installed"},
    {ExitTooOld, "too-old"},
    {ExitReadError, "read-error"},
    {ExitNotOwner, "not-owner"},
    {ExitNoConfigFile, "no-config-file"},
    {ExitNotPrefix, "not-prefix"},
}};

// Names joined as a sentence says them: "A, B and C".
std::string Listed(const std::vector<std::string>& Names) {
    std::string Text;
    for (size_t I = 0; I < Names.size(); ++I)
        Text += (I == 0 ? "" : I + 1 == Names.size() ? " and " : ", ") + Names[I];
    return Text;
}

// The commands of Bits (Commands()), as the table names them.
std::vector<std::string> CommandNames(unsigned Bits) {
    std::vector<std::string> Names;
    for (const TOptionRow& Row : OptionTable())
        if (Row.Kind == TOptionRow::Command && (Bits >> Row.Action & 1))
            Names.push_back(Row.Name);
    return Names;
}

unsigned AllCommands() {
    unsigned Bits = 0;
    for (const TOptionRow& Row : OptionTable())
        if (Row.Kind == TOptionRow::Command)
            Bits |= Commands({Row.Action});
    return Bits;
}

// The option as the usage gives it: its spellings and its value's name.
std::string Spelled(const TOptionRow& Row, const char* Between) {
    std::string Text;
    for (const char* Alias : {Row.Alias, Row.Alias2})
        if (Alias)
            Text += std::string(Alias) + Between;
    Text += Row.Name;
    return Row.Value ? Text + " " + Row.Value : Text;
}

// One line a command, each with the modifiers that go with it: the one that
// takes a value (the folder it acts on) first, then the flags.
std::string UsageLines() {
    const std::string Name = std::string("  ") + CommandName;
    std::string Text = "Usage:\n";
    if (WithoutArguments)
        Text += Name + std::string(32 - Name.size(), ' ') + WithoutArguments + "\n";
    for (const TOptionRow& Command : OptionTable()) {
        if (Command.Kind != TOptionRow::Command)
            continue;
        Text += Name + " " + Spelled(Command, "|");
        for (bool WithValue : {true, false})
            for (const TOptionRow& Row : OptionTable())
                if (Row.Kind == TOptionRow::Modifier && (Row.GoesWith >> Command.Action & 1) &&
                    (Row.Value != nullptr) == WithValue)
                    Text += " [" + Spelled(Row, "|") + "]";
        Text += "\n";
    }
    return Text;
}

// The help's line of each option that this platform takes, its words in a
// column of their own.
std::string OptionLines() {
    const std::string Column(21, ' ');
    std::string Text;
    for (const TOptionRow& Row : OptionTable()) {
        if (Row.Kind == TOptionRow::Refused)
            continue;
        std::string Line = "  " + Spelled(Row, ", ");
        Line += std::string(Line.size() < Column.size() ? Column.size() - Line.size() : 1, ' ');
        for (char C : std::string_view(Row.Help))
            Line += C == '\n' ? "\n" + Column : std::string(1, C);
        Text += Line + "\n";
    }
    return Text;
}

std::string TryHelp() {
    return std::string("Try '") + CommandName + " --help'.\n";
}

} // namespace

std::string TakeSet(TOptions& Options, std::string_view Value) {
    if (Value != HttpProtocol && Value != FtpProtocol)
        return "--set takes http or ftp, not \"" + ShownName(Value) + "\".";
    if (Options.Action == Set && Options.Target != Value)
        return "--set is given twice, with different values.";
    Options.Target = Value;
    return {};
}

std::string TakeCheck(TOptions& Options, std::string_view) {
    Options.Check = true;
    return {};
}

std::string TakeQuiet(TOptions& Options, std::string_view) {
    Options.Quiet = true;
    return {};
}

std::string TakeJson(TOptions& Options, std::string_view) {
    Options.Json = true;
    return {};
}

std::span<const TExitCodeRow> ExitCodeTable() {
    static const std::vector<TExitCodeRow> Rows = [] {
        std::vector<TExitCodeRow> Made;
        for (const TExitMeaning& Here : ExitMeanings())
            for (const auto& [Code, Kind] : ExitKinds)
                if (Code == Here.Code)
                    Made.push_back({Code, Kind, Here.Meaning});
        return Made;
    }();
    return Rows;
}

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
    WriteError(std::string(CommandName) + ": " + Text + "\n");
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
    for (const auto& [Known, Kind] : ExitKinds)
        if (Known == Code)
            return Kind;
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

// The row that Name spells; null for none.
const TOptionRow* RowNamed(std::string_view Name) {
    for (const TOptionRow& Row : OptionTable())
        if (Name == Row.Name || (Row.Alias && Name == Row.Alias) ||
            (Row.Alias2 && Name == Row.Alias2))
            return &Row;
    return nullptr;
}

// The sentence for modifiers given without a command they go with: the
// modifiers that go with the same commands are named together.
std::string Misplaced(const TOptions& Options, const std::vector<const TOptionRow*>& Given) {
    const auto Table = OptionTable();
    for (auto Row = Table.begin(); Row != Table.end(); ++Row) {
        if (Row->Kind != TOptionRow::Modifier || (Row->GoesWith >> Options.Action & 1))
            continue;
        bool Earlier = std::any_of(Table.begin(), Row, [&](const TOptionRow& Other) {
            return Other.Kind == TOptionRow::Modifier && Other.GoesWith == Row->GoesWith;
        });
        if (Earlier)
            continue;
        std::vector<std::string> Group;
        bool Among = false;
        for (const TOptionRow& Other : Table)
            if (Other.Kind == TOptionRow::Modifier && Other.GoesWith == Row->GoesWith) {
                Group.push_back(Other.Name);
                Among = Among || std::find(Given.begin(), Given.end(), &Other) != Given.end();
            }
        if (Among)
            return Listed(Group) + (Group.size() > 1 ? " go" : " goes") + " with " +
                   Listed(CommandNames(Row->GoesWith & AllCommands())) + " only.";
    }
    return {};
}

// Parses argv into Options by the option table; an empty result means
// success. An option given twice must agree with itself.
std::string Parse(int argc, char** argv, TOptions& Options) {
    std::vector<const TOptionRow*> Given;
    for (int I = 1; I < argc; ++I) {
        std::string_view Arg = argv[I];
        // "--set VALUE" and "--prefix VALUE" as well as the "=" forms.
        std::optional<std::string_view> Value;
        std::string_view Name = Arg;
        if (size_t Equals = Arg.find('='); Arg.starts_with("--") && Equals != Arg.npos) {
            Name = Arg.substr(0, Equals);
            Value = Arg.substr(Equals + 1);
        }
        const TOptionRow* Row = RowNamed(Name);
        if (Row && Row->Kind == TOptionRow::Refused)
            return std::string(Name) + " " + Row->Help;
        if (Row && Row->Value && !Value) {
            if (I + 1 >= argc)
                return std::string(Name) + " needs a value.";
            Value = argv[++I];
        }
        if (!Row || (!Row->Value && Value))
            return "unknown option " + Quoted(Arg) + ".";
        if (Row->Take)
            if (std::string Why = Row->Take(Options, Value.value_or("")); !Why.empty())
                return Why;
        if (Row->Kind == TOptionRow::Command) {
            if (Options.Action != NoAction && Options.Action != Row->Action)
                return "Give only one of " + Listed(CommandNames(AllCommands())) + ".";
            Options.Action = Row->Action;
        }
        Given.push_back(Row);
    }
    if (Options.Action == NoAction)
        return "no command given.";
    return Misplaced(Options, Given);
}

std::string HelpText() {
    std::string Text = UsageLines() + "\nOptions:\n" + OptionLines();
    Text += "\n" + WhereLooked() + "\nExit codes:\n";
    for (const TExitCodeRow& Row : ExitCodeTable())
        Text += "  " + std::to_string(Row.Code) + "  " + Row.Meaning + "\n";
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

// Prints what --status or --set found and did, after a gate that passed;
// with --check, InPlace is why the change would be made in place, when it
// would.
int ReportSwitch(const TOptions& Options, const THostGate& Gate, const TSwitch& Result,
                 const std::optional<std::string>& Prefix, std::optional<bool> ServerRunning,
                 const std::optional<std::string>& InPlace) {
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
        if (Options.Check) {
            Object["check"] = true;
            Object["in_place"] = InPlace ? TJson(*InPlace) : TJson(nullptr);
        }
        if (ServerRunning)
            Object["wineserver_running"] = *ServerRunning;
        OutJson(Object);
    } else if (Options.Action == Status) {
        Out(ProtocolShown(StoredProtocolText(Result.Before)) + "\n");
    } else if (!Options.Quiet) {
        // The stored value's words, before and after; where they stay, what
        // else changed, so that a change never reads "http -> http"; and a
        // change foreseen in place says so, since it is not all or nothing.
        const std::string Changed = Options.Check ? "would change: " : "changed: ";
        const std::string Way = InPlace ? " (in place, since " + *InPlace + ")" : "";
        if (!Result.Changed)
            Out("unchanged: " + ValueShown(After) + "\n");
        else if (Before != After)
            Out(Changed + ValueShown(Before) + " -> " + After + Way + "\n");
        else
            Out(Changed + ValueShown(After) + " (" + KeysChanged(Result.Before, Result.After) +
                ")" + Way + "\n");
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
    std::optional<std::string> InPlace;
    try {
        if (Options.Action == Set) {
            // A refused write gives the system's reason; --check makes the
            // same checks the write would make, short of writing, to foresee
            // it.
            try {
                Result = SettleBothKeys(Gate.ConfigFile, Options.Target, Options.Check);
            } catch (const EIniFileException& E) {
                return Fail(Options, {ExitFailed, WriteFailureText(E, Gate), Shown, Version});
            }
            if (Options.Check && Result.Changed) {
                TWriteForecast Forecast = ForeseeWrite(SystemPath);
                if (Forecast.Refusal)
                    return Fail(
                        Options,
                        {ExitFailed,
                         "would fail: " + WriteFailureText(UnableToWriteMessage(Gate.ConfigFile),
                                                           Gate, *Forecast.Refusal),
                         Shown, Version});
                InPlace = Forecast.InPlace;
            }
        } else {
            Result.Before = Result.After = ReadStoredKeys(Gate.ConfigFile);
        }
    } catch (const EInOutError& E) {
        // A reader's sentence that speaks of "the file" is told which.
        std::string Why = QuotedName(AnsiToUtf8(WithFinalPeriod(E.GetMessage())));
        if (Why.find(AnsiToUtf8(Gate.ConfigFile)) == std::string::npos &&
            Why.find(Shown) == std::string::npos)
            Why = QuotedName(Shown) + ": " + Why;
        return Fail(Options, {ExitReadError, Why, Shown, Version});
    }
    return ReportSwitch(Options, Gate, Result, Prefix, ServerRunning, InPlace);
}

namespace {

// What a script's reader can act on, in one line: the value read, where, the
// type found, and what to do about it.
std::string RegistryFailureText(const ERegistryException& E) {
    std::string Text = AnsiToUtf8(E.GetMessage());
    if (E.GetValueName().empty())
        return WithFinalPeriod(Text);
    const std::string Value = AnsiToUtf8(E.GetValueName()) + " of HKEY_LOCAL_MACHINE" + HostKeyPath;
    if (E.GetFoundType())
        return Text + ": " + Value + " is a " + RegistryTypeName(*E.GetFoundType()) + " " +
               RegistryPlace() +
               ", where the host's folder is a string (REG_SZ): reinstall Halvora, or set it to "
               "the folder that holds Parmolet.ini.";
    return Text + ": " + Value + " could not be read " + RegistryPlace() +
           ": reinstall Halvora, or set it to the folder that holds Parmolet.ini.";
}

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
        Out(std::string(CommandName) + " " + ProgramVersion + "\n");
        return ExitDone;
    }
    try {
        return RunOnHost(Options);
    } catch (const EInOutError& E) {
        return Fail(Options,
                    {ExitReadError, QuotedName(AnsiToUtf8(WithFinalPeriod(E.GetMessage()))), ""});
    } catch (const ERegistryException& E) {
        return Fail(Options, {ExitFailed, RegistryFailureText(E), ""});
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
