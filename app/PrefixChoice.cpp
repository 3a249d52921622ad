#include "app/PrefixChoice.h"

#include "host/HostProduct.h"
#include "platform/wine/WinePrefix.h"

namespace {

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
    if (Setting.FromVariable || HostKeyInPrefix(Setting.Path))
        return Choice;
    std::string Home = HomeFolder();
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
    if (Setting.FromVariable && Setting.Error.empty() && HostKeyInPrefix(Setting.Path))
        Found.push_back(
            {"WINEPREFIX", Setting.Path.substr(Setting.Path.rfind('/') + 1), Setting.Path});
    for (TLauncherPrefix& Prefix : WithHost(LauncherPrefixes(HomeFolder())))
        if (Found.empty() || Found[0].Path != Prefix.Path)
            Found.push_back(std::move(Prefix));
    return Found;
}

std::string LookedMessage(const std::vector<std::string>& Looked) {
    std::string Text = "Looked for the host's registry key in:";
    for (const std::string& Place : Looked)
        Text += "\n  " + Place;
    return Text;
}
