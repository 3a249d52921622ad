/*
 * Answers, for a Wine prefix given by its path, whether that prefix's registry holds the host's
 * key. It also builds the warning about a running Wine server, with a command a shell can run to
 * stop it.
 */
#include "host/linux/HostInPrefix.h"

#include "host/HostProduct.h"
#include "platform/registry/linux/MachineRegistry.h"
#include "platform/text/Quoting.h"

bool HostKeyInPrefix(const std::string& Prefix) {
    return MachineKeyExists(Prefix, &HostKeyPath[0]);
}

std::string WineServerWarning(const std::string& Prefix) {
    // The command is one a shell takes as it stands.
    std::string Shell = QuotedName(Prefix);
    // When QuotedName left the path as it was although it holds a character a shell treats
    // specially, the path is wrapped in single quotes and each inner quote becomes '\''. So /a b
    // becomes '/a b'.
    if (Shell == Prefix &&
        Prefix.find_first_of(" \t\"'$`\\!*?[]{}()<>|&;#~=") != std::string::npos) {
        Shell.assign(1, '\'');
        for (char C : Prefix) {
            if (C == '\'')
                Shell.append("'\\''");
            else
                Shell.push_back(C);
        }
        Shell.push_back('\'');
    }
    return "warning: a Wine server is running for " + ShownName(Prefix) +
           "; the registry on disk may not show a change made since it started. End it with: "
           "WINEPREFIX=" +
           Shell + " wineserver -k";
}
