/*
 * Decides which Wine prefix a run uses and builds the text about that choice. ChoosePrefix checks
 * a given --prefix first, then the environment's setting; only when that setting came from no
 * variable does it look through the launchers' prefixes under the home folder, keeping those whose
 * registry holds the host key. PrefixesWithHost lists every holding prefix with the variable's
 * first. The two message functions turn a choice's lists into text with quoted names.
 */
#include "app/PrefixChoice.h"

#include "host/HostProduct.h"
#include "platform/text/Quoting.h"
#include "platform/wine/WinePrefix.h"

namespace {

// Keeps, in their order, only the prefixes whose registry holds the host key; an empty list gives
// an empty list.
std::vector<TLauncherPrefix> WithHost(std::vector<TLauncherPrefix> Prefixes) {
    std::erase_if(Prefixes, [](const TLauncherPrefix& P) { return !HostKeyInPrefix(P.Path); });
    return Prefixes;
}

} // namespace

TPrefixChoice ChoosePrefix(const std::optional<std::string>& Given) {
    TPrefixChoice Choice;
    if (Given) {
        if (Given->empty() || (*Given)[0] != '/') {
            Choice.Kind = TPrefixChoice::Refused;
            Choice.Error = NotAbsolutePrefixMessage("--prefix", *Given);
        } else {
            Choice.Path = *Given;
            // Trailing slashes are cut but one is kept for the root: "/games/pfx//" gives
            // "/games/pfx", while "/" stays "/".
            while (Choice.Path.size() > 1 && Choice.Path.back() == '/')
                Choice.Path.pop_back();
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
    // A WINEPREFIX value is used as it is, with no search, even when it does not hold the host.
    if (Setting.FromVariable)
        return Choice;
    std::string Home = HomeFolder();
    // The default prefix holds the host, so it is chosen; the launchers' prefixes that hold it too
    // are kept to be named, less the default itself when a launcher lists that same path.
    if (HostKeyInPrefix(Setting.Path)) {
        Choice.AlsoHolding = WithHost(LauncherPrefixes(Home));
        std::erase_if(Choice.AlsoHolding,
                      [&](const TLauncherPrefix& P) { return P.Path == Setting.Path; });
        return Choice;
    }
    std::vector<TLauncherPrefix> Found = WithHost(LauncherPrefixes(Home));
    // One holding prefix is chosen silently; several leave the choice to the caller; none leaves
    // Path at the default and records where the search went.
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
    // The variable's prefix is named after its last path part: "/home/u/games/pfx" gives "pfx".
    if (Setting.FromVariable && Setting.Error.empty() && HostKeyInPrefix(Setting.Path))
        Found.push_back(
            {"WINEPREFIX", Setting.Path.substr(Setting.Path.rfind('/') + 1), Setting.Path});
    // Each launcher prefix is compared with the first entry only, which is the WINEPREFIX one when
    // it was added.
    for (TLauncherPrefix& Prefix : WithHost(LauncherPrefixes(HomeFolder())))
        if (Found.empty() || Found[0].Path != Prefix.Path)
            Found.push_back(std::move(Prefix));
    return Found;
}

std::string AlsoHoldingMessage(const TPrefixChoice& Choice) {
    // An empty string means there is no note to print.
    if (Choice.AlsoHolding.empty())
        return {};
    std::string Text = "using " + QuotedName(Choice.Path) +
                       "; Halvora is also installed in these prefixes, which --prefix or "
                       "WINEPREFIX would name:";
    for (const TLauncherPrefix& P : Choice.AlsoHolding)
        Text += "\n  " + QuotedName(P.Path) + " (" + P.Launcher + ", " + QuotedName(P.Name) + ")";
    return Text;
}

std::string LookedMessage(const std::vector<std::string>& Looked) {
    std::string Text = "Looked for the host's registry key in:";
    for (const std::string& Place : Looked)
        Text += "\n  " + QuotedName(Place);
    return Text;
}
