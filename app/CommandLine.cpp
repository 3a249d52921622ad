#include "app/CommandLine.h"

#include "app/PrefixChoice.h"
#include "host/HostProduct.h"
#include "platform/system/SysUtils.h"
#include "platform/text/CodePage.h"
#include "platform/wine/WinePrefix.h"
#include "platform/wine/WineServer.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

const char Usage[] = "Usage:\n"
                     "  flprotocol                    the window\n"
                     "  flprotocol --status [--prefix=DIR] [--json]\n"
                     "  flprotocol --set=http|ftp [--prefix=DIR] [--check] [--quiet] [--json]\n"
                     "  flprotocol --list-prefixes [--json]\n"
                     "  flprotocol --help\n"
                     "  flprotocol --version\n"
                     "Exit codes: 0 done, 1 write refused or error, 2 usage, 3 Halvora not "
                     "installed, 4 Halvora older than version 5.\n";

enum TAction { NoAction, Status, Set, ListPrefixes, Help, Version };

struct TOptions {
    TAction Action = NoAction;
    std::string Target;
    std::optional<std::string> Prefix;
    bool Check = false;
    bool Quiet = false;
    bool Json = false;
};

void Out(const std::string& Text) {
    std::fwrite(Text.data(), 1, Text.size(), stdout);
}

void Err(const std::string& Text) {
    std::fwrite(Text.data(), 1, Text.size(), stderr);
}

int UsageError(const std::string& Why) {
    Err("flprotocol: " + Why + "\n" + Usage);
    return ExitUsage;
}

// Parses argv into Options; an empty result means success.
std::string Parse(int argc, char** argv, TOptions& Options) {
    auto SetAction = [&](TAction Action) {
        if (Options.Action != NoAction && Options.Action != Action)
            return false;
        Options.Action = Action;
        return true;
    };
    for (int I = 1; I < argc; ++I) {
        std::string_view Arg = argv[I];
        bool Ok = true;
        if (Arg == "--status")
            Ok = SetAction(Status);
        else if (Arg.starts_with("--set=")) {
            Ok = SetAction(Set);
            Options.Target = Arg.substr(6);
            if (Options.Target != "http" && Options.Target != "ftp")
                return "--set takes http or ftp, not \"" + Options.Target + "\".";
        } else if (Arg == "--list-prefixes")
            Ok = SetAction(ListPrefixes);
        else if (Arg == "--help")
            Ok = SetAction(Help);
        else if (Arg == "--version")
            Ok = SetAction(Version);
        else if (Arg.starts_with("--prefix="))
            Options.Prefix = std::string(Arg.substr(9));
        else if (Arg == "--check")
            Options.Check = true;
        else if (Arg == "--quiet")
            Options.Quiet = true;
        else if (Arg == "--json")
            Options.Json = true;
        else
            return "unknown option \"" + std::string(Arg) + "\".";
        if (!Ok)
            return "only one of --status, --set, --list-prefixes, --help and --version.";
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

std::string JsonString(std::string_view Utf8) {
    std::string Text = "\"";
    for (unsigned char C : Utf8) {
        if (C == '"' || C == '\\') {
            Text += '\\';
            Text += static_cast<char>(C);
        } else if (C < 0x20) {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", C);
            Text += Escape;
        } else {
            Text += static_cast<char>(C);
        }
    }
    return Text + "\"";
}

int ListHostPrefixes(const TOptions& Options) {
    std::vector<TLauncherPrefix> Found = PrefixesWithHost();
    if (Options.Json) {
        std::string Text = "[";
        for (const TLauncherPrefix& P : Found)
            Text += std::string(Text.size() > 1 ? "," : "") +
                    "{\"launcher\":" + JsonString(P.Launcher) + ",\"name\":" + JsonString(P.Name) +
                    ",\"path\":" + JsonString(P.Path) + "}";
        Out(Text + "]\n");
    } else {
        for (const TLauncherPrefix& P : Found)
            Out(P.Path + "\n");
    }
    if (Found.empty()) {
        Err("Halvora not installed\n" + LookedMessage(LauncherPlaces(HomeFolder())) + "\n");
        return ExitNotInstalled;
    }
    return ExitDone;
}

int StatusOrSet(const TOptions& Options) {
    TPrefixChoice Choice = ChoosePrefix(Options.Prefix);
    switch (Choice.Kind) {
    case TPrefixChoice::Refused:
        Err(Choice.Error + "\n");
        return ExitUsage;
    case TPrefixChoice::Several: {
        std::string Text = "Halvora is installed in several Wine prefixes; name one with --prefix:";
        for (const TLauncherPrefix& P : Choice.Found)
            Text += "\n  " + P.Path + " (" + P.Launcher + ", " + P.Name + ")";
        Err(Text + "\n");
        return ExitUsage;
    }
    case TPrefixChoice::NoneFound:
    case TPrefixChoice::Chosen:
        break;
    }
    SetWinePrefixPath(Choice.Path);
    if (!HostInstalled()) {
        Err("Halvora not installed\n");
        if (Choice.Kind == TPrefixChoice::NoneFound)
            Err(LookedMessage(Choice.Looked) + "\n");
        return ExitNotInstalled;
    }
    std::string ConfigFile = HostConfigFileName();
    std::string Version = HostVersion(ConfigFile);
    if (!VersionSupported(Version)) {
        Err("You should have Halvora Version 5 or above to use this utility\n");
        return ExitTooOld;
    }
    bool ServerRunning = WineServerRunning(Choice.Path);
    if (ServerRunning)
        Err("warning: a Wine server is running for " + Choice.Path +
            "; the registry on disk may not show a change made since it started.\n");

    // As the window does: the file read afresh, compared byte for byte with
    // the target, and written only when it differs.
    std::string Stored = ReadStoredProtocol(ConfigFile);
    std::string Before = ProtocolShown(Stored);
    std::string After = Before;
    bool Changed = false;
    if (Options.Action == Set) {
        Changed = Stored != Options.Target;
        After = Options.Target;
        if (Changed && !Options.Check)
            StoreProtocol(ConfigFile, Options.Target);
    }

    if (Options.Json) {
        std::optional<std::string> LinuxPath = ResolveWindowsPath(ConfigFile);
        Out("{\"prefix\":" + JsonString(Choice.Path) +
            ",\"config\":{\"windows\":" + JsonString(AnsiToUtf8(ConfigFile)) +
            ",\"linux\":" + (LinuxPath ? JsonString(*LinuxPath) : std::string("null")) +
            "},\"version\":" + JsonString(AnsiToUtf8(Version)) +
            ",\"before\":" + JsonString(Before) + ",\"after\":" + JsonString(After) +
            ",\"changed\":" + (Changed ? "true" : "false") +
            (Options.Check ? ",\"check\":true" : "") +
            ",\"wineserver_running\":" + (ServerRunning ? "true" : "false") + "}\n");
    } else if (Options.Action == Status) {
        Out(Before + "\n");
    } else if (!Options.Quiet) {
        if (!Changed)
            Out("unchanged: " + After + "\n");
        else
            Out(std::string(Options.Check ? "would change: " : "changed: ") + Before + " -> " +
                After + "\n");
    }
    return ExitDone;
}

std::string WithFinalPeriod(const std::string& Message) {
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.')
        return Message + ".";
    return Message;
}

} // namespace

int RunCommandLine(int argc, char** argv) {
    TOptions Options;
    if (std::string Why = Parse(argc, argv, Options); !Why.empty())
        return UsageError(Why);
    if (Options.Action == Help) {
        Out(Usage);
        return ExitDone;
    }
    if (Options.Action == Version) {
        Out("flprotocol " FLP_VERSION "\n");
        return ExitDone;
    }
    try {
        if (Options.Action == ListPrefixes)
            return ListHostPrefixes(Options);
        return StatusOrSet(Options);
    } catch (const EInOutError& E) {
        Err(AnsiToUtf8(WithFinalPeriod(E.GetMessage())) + "\n");
        return ExitReadError;
    } catch (const Exception& E) {
        std::string Message = AnsiToUtf8(WithFinalPeriod(E.GetMessage()));
        if (E.GetClassName() == "EIniFileException")
            Err(Message + "\n");
        else
            Err("Exception " + E.GetClassName() + " in module flprotocol.\n" + Message + "\n");
    } catch (const std::exception& E) {
        Err("Exception " + ExceptionClassName(E) + " in module flprotocol.\n" +
            WithFinalPeriod(E.what()) + "\n");
    } catch (...) {
        Err("Exception (unknown type) in module flprotocol.\nUnknown exception.\n");
    }
    return ExitFailed;
}
