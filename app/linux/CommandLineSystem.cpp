// The command line's part on Linux: the host in a Wine prefix, chosen with
// --prefix or found, the prefixes that hold it listed, and a running Wine
// server warned of.
#include "app/CommandLineSystem.h"
#include "app/linux/PrefixChoice.h"
#include "host/linux/HostInPrefix.h"
#include "platform/launchers/linux/LauncherPrefixes.h"
#include "platform/system/ProjectInfo.h"
#include "platform/text/CodePage.h"
#include "platform/text/Quoting.h"
#include "platform/wine/linux/WinePrefix.h"
#include "platform/wine/linux/WineServer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>

const char* const CommandName = ProgramName; // the command installed
const char* const WithoutArguments = "the window";

namespace {

// The same words after the slashes that end them, or the same folder
// however it is reached (a link to it, "//" inside, "/./"): the folder, not
// its spelling, is the prefix.
bool SamePrefix(const std::string& A, const std::string& B) {
    // Spelling is compared first, so "/a/pfx/" and "/a/pfx" match without touching the disk.
    if (WithoutTrailingSlashes(A) == WithoutTrailingSlashes(B))
        return true;
    // Otherwise both paths must exist and name the same file, with equal device and inode numbers,
    // as a link to the folder does; a path that cannot be stat'ed never matches another spelling.
    struct stat First, Second;
    return ::stat(A.c_str(), &First) == 0 && ::stat(B.c_str(), &Second) == 0 &&
           First.st_dev == Second.st_dev && First.st_ino == Second.st_ino;
}

std::string TakePrefix(TOptions& Options, std::string_view Value) {
    std::string Folder(Value);
    // A repeated --prefix naming the same folder is accepted and the later spelling kept; a
    // different folder gives the error text, while an empty result means success.
    if (Options.Prefix && !SamePrefix(*Options.Prefix, Folder))
        return "--prefix is given twice, with different folders.";
    Options.Prefix = Folder;
    return {};
}

// --prefix and --json are modifiers allowed only with the commands listed in their rows, while
// --list-prefixes is a command of its own.
const TOptionRow Rows[] = {
    StatusOption,
    SetOption,
    CheckOption,
    QuietOption,
    {"--prefix", TOptionRow::Modifier, TakePrefix, "DIR", NoAction, Commands({Status, Set}),
     "use the Wine prefix DIR (an absolute path)"},
    {"--json", TOptionRow::Modifier, TakeJson, nullptr, NoAction,
     Commands({Status, Set, ListPrefixes}), "print one JSON object (an array for --list-prefixes)"},
    {"--list-prefixes", TOptionRow::Command, nullptr, nullptr, ListPrefixes, 0,
     "print each prefix that holds Halvora, one a line"},
    HelpOption,
    VersionOption,
};

const TExitMeaning Meanings[] = {
    {ExitDone, "done, changed or not"},
    {ExitFailed, "the write was refused (\"Unable to write to ...\"), the output could not be "
                 "written, or an unexpected error"},
    {ExitUsage, "a bad option or value, a relative prefix, or several prefixes and no --prefix"},
    {ExitNotInstalled, "Halvora not installed (with --list-prefixes: in no prefix)"},
    {ExitTooOld, "Halvora older than version 5"},
    {ExitReadError, "a file could not be read: system.reg or the host's file"},
    {ExitNotOwner, "the prefix belongs to another user"},
    {ExitNoConfigFile, "the host's configuration file is missing or unreadable"},
    {ExitNotPrefix, "the folder is not a Wine prefix (missing, or no system.reg)"},
};

} // namespace

std::span<const TOptionRow> OptionTable() {
    return Rows;
}

std::span<const TExitMeaning> ExitMeanings() {
    return Meanings;
}

std::string RegistryPlace() {
    return "in the Wine prefix's system.reg";
}

// Joins the launcher names with ", " and no separator before the first: names A and B give "(A,
// B)".
std::string WhereLooked() {
    std::string Launchers;
    for (const std::string& Name : LauncherNames())
        Launchers += (Launchers.empty() ? "" : ", ") + Name;
    return Filled("The prefix is --prefix DIR, else $WINEPREFIX, else ~/.wine when it holds "
                  "Halvora, else the one prefix of the launchers (" +
                  Launchers + ") that holds it.");
}

namespace {

// The reason of the first write to standard output that failed; 0 while none
// has.
int OutputErrno = 0;

} // namespace

void WriteOutput(const std::string& Text) {
    // errno is cleared so that a short write which sets no errno can be told apart; EIO is
    // recorded then.
    errno = 0;
    // Only the first failure's errno is kept; later writes still go on.
    if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size() && OutputErrno == 0)
        OutputErrno = errno != 0 ? errno : EIO;
}

std::optional<std::string> OutputFailure() {
    // Flushing pushes out buffered output, so a failure that was still buffered shows now; ferror
    // catches one an earlier write left on the stream.
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && OutputErrno == 0)
        OutputErrno = errno != 0 ? errno : EIO;
    // The stream's error flag and the kept errno are both reset, so each failure is reported by
    // one call only.
    std::clearerr(stdout);
    if (int Error = std::exchange(OutputErrno, 0))
        return std::string(std::strerror(Error));
    return std::nullopt;
}

void WriteError(const std::string& Text) {
    std::fwrite(Text.data(), 1, Text.size(), stderr);
}

namespace {

// Prints the prefixes holding the host, either as a JSON array of launcher, name, path and owner
// or as one quoted path a line.
int ListPrefixesHolding(const TOptions& Options) {
    std::vector<TLauncherPrefix> Found = PrefixesWithHost();
    if (Options.Json) {
        TJson Array = TJson::array();
        for (const TLauncherPrefix& P : Found)
            Array.push_back({{"launcher", P.Launcher},
                             {"name", JsonPath(P.Name)},
                             {"path", JsonPath(P.Path)},
                             {"owner", JsonPath(P.Owner)}});
        // With none found no array is printed; the run ends in the not-installed exit code through
        // Fail below.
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

int StatusOrSetInPrefix(const TOptions& Options) {
    // An absent Options.Prefix leaves the choice to the environment and the launchers' prefixes.
    TPrefixChoice Choice = ChoosePrefix(Options.Prefix);
    switch (Choice.Kind) {
    case TPrefixChoice::Refused:
        return UsageError(Options, Choice.Error);
    case TPrefixChoice::Several: {
        std::string Text = "Halvora is installed in several Wine prefixes; name one with --prefix:";
        for (const TLauncherPrefix& P : Choice.Found)
            Text += "\n  " + ShownName(P.Path) + " (" + P.Launcher + ", " + ShownName(P.Name) + ")";
        return Fail(Options, {ExitUsage, Text, ""});
    }
    case TPrefixChoice::NoneFound:
        return Fail(Options, {ExitNotInstalled,
                              "Halvora not installed\n" + LookedMessage(Choice.Looked), ""});
    case TPrefixChoice::Chosen:
        break;
    }
    // The note about other holding prefixes is given only once a prefix has been chosen.
    if (std::string Note = AlsoHoldingMessage(Choice); !Note.empty())
        Err(Note);
    // Can raise EPrefixNotOwned for a prefix of another user, which InOwnPrefix turns into its own
    // exit code.
    SetWinePrefixPath(Choice.Path);
    // SwitchHost decides when this callback runs; it warns when a Wine server runs in the prefix
    // and returns that as the optional flag.
    return SwitchHost(Options, Choice.Path, [&Choice]() -> std::optional<bool> {
        bool ServerRunning = WineServerRunning(Choice.Path);
        if (ServerRunning)
            Err(WineServerWarning(Choice.Path));
        return ServerRunning;
    });
}

// A prefix of another user is refused with a code of its own.
template <class TRun> int InOwnPrefix(const TOptions& Options, TRun Run) {
    try {
        return Run(Options);
    } catch (const EPrefixNotOwned& E) {
        // The refusal's message is quoted as a name, and the path is passed on with it.
        return Fail(Options, {ExitNotOwner, QuotedName(AnsiToUtf8(E.GetMessage())), E.GetPath()});
    }
}

} // namespace

int RunOnHost(const TOptions& Options) {
    // --list-prefixes lists; every other action is status or set in the chosen prefix; both run
    // under the owner check.
    return InOwnPrefix(Options,
                       Options.Action == ListPrefixes ? ListPrefixesHolding : StatusOrSetInPrefix);
}
