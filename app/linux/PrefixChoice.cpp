#include "app/linux/PrefixChoice.h"

#include "host/linux/HostInPrefix.h"
#include "platform/registry/Registry.h"
#include "platform/system/StandardError.h"
#include "platform/text/CodePage.h"
#include "platform/text/Quoting.h"
#include "platform/wine/linux/WinePrefix.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// What looking through one prefix found: whether it holds the host key, or
// why it was passed over, or what failed otherwise.
struct TLookedThrough {
    bool HoldsHost = false;
    std::string PassedOver;
    std::exception_ptr Failure;
};

TLookedThrough LookThrough(const TLauncherPrefix& P) {
    TLookedThrough Result;
    if (P.OwnerId != ::geteuid()) {
        Result.PassedOver = "passed over " + ShownName(P.Path) + ": it belongs to " + P.Owner + ".";
        return Result;
    }
    try {
        Result.HoldsHost = HostKeyInPrefix(P.Path);
    } catch (const Exception& E) {
        Result.PassedOver =
            "passed over " + ShownName(P.Path) + ": " + AnsiToUtf8(E.GetMessage()) + ".";
    } catch (...) {
        Result.Failure = std::current_exception();
    }
    return Result;
}

// A Steam user has hundreds of prefixes of a few MB each: their registries
// are read by a few threads at once once there are this many for each.
constexpr size_t PrefixesPerThread = 8;
constexpr size_t MostThreads = 4;

std::vector<TLookedThrough> LookThroughAll(const std::vector<TLauncherPrefix>& Prefixes) {
    std::vector<TLookedThrough> Results(Prefixes.size());
    std::atomic<size_t> Next = 0;
    auto Work = [&] {
        for (size_t I = Next++; I < Prefixes.size(); I = Next++)
            Results[I] = LookThrough(Prefixes[I]);
    };
    size_t Threads = std::min({size_t{std::max(1u, std::thread::hardware_concurrency())},
                               MostThreads, Prefixes.size() / PrefixesPerThread});
    std::vector<std::jthread> Helpers;
    try {
        while (Helpers.size() + 1 < Threads)
            Helpers.emplace_back(Work);
    } catch (const std::system_error&) {
        // No more threads to be had: those there are do the work.
    }
    Work();
    Helpers.clear();
    return Results;
}

// Those that hold the host key. A prefix of another user is passed over
// unread, as Wine would refuse it, and so is one whose registry cannot be
// looked through; standard error says which, in the prefixes' order.
std::vector<TLauncherPrefix> WithHost(std::vector<TLauncherPrefix> Prefixes) {
    std::vector<TLookedThrough> Looked = LookThroughAll(Prefixes);
    std::vector<TLauncherPrefix> Holding;
    for (size_t I = 0; I < Prefixes.size(); ++I) {
        if (Looked[I].Failure)
            std::rethrow_exception(Looked[I].Failure);
        if (!Looked[I].PassedOver.empty())
            PrintNote(Looked[I].PassedOver);
        if (Looked[I].HoldsHost)
            Holding.push_back(std::move(Prefixes[I]));
    }
    return Holding;
}

// The launchers' prefixes under the home folder; none, with a note, when HOME
// is not an absolute path.
std::vector<TLauncherPrefix> HomePrefixes() {
    if (std::string Error = RelativeHomeError(); !Error.empty()) {
        PrintNote(Error);
        return {};
    }
    return LauncherPrefixes(HomeFolder());
}

// The hint for a --prefix value that begins with "~", which the shell left
// as it is because it followed "=" or was quoted; empty for any other value.
std::string TildeHint(const std::string& Given) {
    if (!Given.starts_with('~'))
        return {};
    std::string Hint = " The shell expands ~ only at the start of a word, not after \"=\": write "
                       "--prefix " +
                       ShownName(Given);
    if (Given == "~" || Given.starts_with("~/"))
        Hint += " or --prefix=$HOME" + ShownName(Given.substr(1));
    return Hint + ".";
}

} // namespace

TPrefixChoice ChoosePrefix(const std::optional<std::string>& Given) {
    TPrefixChoice Choice;
    if (Given) {
        if (Given->empty() || (*Given)[0] != '/') {
            Choice.Kind = TPrefixChoice::Refused;
            Choice.Error = NotAbsolutePrefixMessage("--prefix", *Given) + TildeHint(*Given);
        } else {
            Choice.Path = WithoutTrailingSlashes(*Given);
        }
        return Choice;
    }
    TPrefixSetting Setting = PrefixFromEnvironment();
    if (!Setting.Error.empty()) {
        Choice.Kind = TPrefixChoice::Refused;
        Choice.Error = Setting.Error;
        return Choice;
    }
    Choice.Path = Setting.Path;
    if (Setting.FromVariable)
        return Choice;
    std::string Home = HomeFolder();
    // ~/.wine of another user is not read here: the search below passes it over.
    if (PrefixOwnedByUser(Setting.Path) && HostKeyInPrefix(Setting.Path)) {
        Choice.AlsoHolding = WithHost(LauncherPrefixes(Home));
        std::erase_if(Choice.AlsoHolding,
                      [&](const TLauncherPrefix& P) { return P.Path == Setting.Path; });
        return Choice;
    }
    std::vector<TLauncherPrefix> Found = WithHost(LauncherPrefixes(Home));
    if (Found.size() == 1) {
        Choice.Path = Found[0].Path;
    } else if (Found.size() > 1) {
        Choice.Kind = TPrefixChoice::Several;
        Choice.Found = std::move(Found);
    } else {
        Choice.Kind = TPrefixChoice::NoneFound;
        Choice.Looked = LauncherPlaces(Home);
    }
    return Choice;
}

std::vector<TLauncherPrefix> PrefixesWithHost() {
    std::vector<TLauncherPrefix> Found;
    TPrefixSetting Setting = PrefixFromEnvironment();
    if (Setting.FromVariable && Setting.Error.empty()) {
        std::optional<TPrefixOwner> Owner = PrefixOwner(Setting.Path);
        if (Owner)
            for (TLauncherPrefix& Prefix :
                 WithHost({{"WINEPREFIX", Setting.Path.substr(Setting.Path.rfind('/') + 1),
                            Setting.Path, Owner->Name, Owner->Id}}))
                Found.push_back(std::move(Prefix));
    }
    for (TLauncherPrefix& Prefix : WithHost(HomePrefixes()))
        if (Found.empty() || Found[0].Path != Prefix.Path)
            Found.push_back(std::move(Prefix));
    return Found;
}

std::string AlsoHoldingMessage(const TPrefixChoice& Choice) {
    if (Choice.AlsoHolding.empty())
        return {};
    std::string Text = "using " + ShownName(Choice.Path) +
                       "; Halvora is also installed in these prefixes, which --prefix or "
                       "WINEPREFIX would name:";
    for (const TLauncherPrefix& P : Choice.AlsoHolding)
        Text += "\n  " + ShownName(P.Path) + " (" + P.Launcher + ", " + ShownName(P.Name) + ")";
    return Text;
}

std::string LookedMessage(const std::vector<std::string>& Looked) {
    std::string Text = "If it is installed in another Wine prefix, name that prefix with "
                       "--prefix DIR or WINEPREFIX=DIR.\nLooked for the host's registry key in:";
    for (const std::string& Place : Looked)
        Text += "\n  " + ShownName(Place);
    return Text;
}
