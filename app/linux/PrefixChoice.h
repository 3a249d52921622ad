// Which Wine prefix a run uses: the one given with --prefix, else
// $WINEPREFIX, else ~/.wine when it holds the host, else the one launcher
// prefix that holds it.
#pragma once

#include "platform/launchers/linux/LauncherPrefixes.h"

#include <optional>
#include <string>
#include <vector>

struct TPrefixChoice {
    enum TKind {
        Chosen,   // Path is the prefix to use
        Refused,  // Error names the value that is not an absolute path (a usage error)
        Several,  // Found lists the prefixes that hold the host
        NoneFound // Path is the default prefix; Looked lists where the search went
    };
    TKind Kind = Chosen;
    std::string Path;
    std::string Error;
    std::vector<TLauncherPrefix> Found;
    std::vector<std::string> Looked;
    // When ~/.wine is chosen by default: the launchers' prefixes that hold the
    // host as well, which the user may have meant.
    std::vector<TLauncherPrefix> AlsoHolding;
};

// Given is the value of --prefix, when there was one. Reads only the
// environment and the registry files it looks at, and never one in a prefix
// of another user: those the search finds are passed over with a note on
// standard error (the given or named prefix is checked when it is set, by
// SetWinePrefixPath). A relative HOME is Refused when the home folder is
// needed (no WINEPREFIX), as a relative WINEPREFIX is.
TPrefixChoice ChoosePrefix(const std::optional<std::string>& Given);

// Every prefix of this user that holds the host's key: $WINEPREFIX's when it
// is set, then those of LauncherPrefixes; others' are passed over as
// ChoosePrefix passes them over.
std::vector<TLauncherPrefix> PrefixesWithHost();

// The note that ~/.wine is used although Choice.AlsoHolding hold the host
// too; empty when they are none. Names are quoted for a terminal.
std::string AlsoHoldingMessage(const TPrefixChoice& Choice);

// "Halvora not installed" has been said; this says how to name the prefix,
// then where the search went.
std::string LookedMessage(const std::vector<std::string>& Looked);
