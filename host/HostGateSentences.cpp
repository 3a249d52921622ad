/*
 * Builds the UTF-8 sentences that stop the host gate, and the stopped gate that carries one. Every
 * name is quoted through ShownName. Names in ANSI (the Windows path, a version read from the file,
 * the page's form of a name) pass through AnsiToUtf8 first; Where and AsHeld go in as they are.
 * FileNamed gives the configuration-file sentences one shared "WINDOWS (WHERE)" form.
 */
#include "host/HostGateSentences.h"

#include "host/HostProduct.h"
#include "platform/text/CodePage.h"
#include "platform/text/Quoting.h"

THostGate GateStopped(THostFault Fault, std::string Reason, std::string Path) {
    THostGate Gate;
    Gate.Fault = Fault;
    Gate.Reason = std::move(Reason);
    Gate.Path = std::move(Path);
    return Gate;
}

// Where, when given, follows "the registry" after " of ". HostKeyPath starts with a backslash, so
// it joins HKEY_LOCAL_MACHINE with no separator added.
std::string NotInstalledReason(const std::optional<std::string>& Where) {
    return "Halvora not installed: the registry" + (Where ? " of " + *Where : std::string()) +
           " holds no HKEY_LOCAL_MACHINE" + HostKeyPath + " with a ServerPath.";
}

namespace {

// The host's file as messages name it: its Windows path, then where it is.
std::string FileNamed(const std::string& Windows, const std::optional<std::string>& Where) {
    std::string Text = ShownName(AnsiToUtf8(Windows));
    if (Where)
        Text += " (" + ShownName(*Where) + ")";
    return Text;
}

} // namespace

std::string UnreadableConfigReason(const std::string& Windows,
                                   const std::optional<std::string>& Where,
                                   const std::string& Reason) {
    return "The host's configuration file " + FileNamed(Windows, Where) +
           " cannot be read: " + Reason + ".";
}

std::string TooOldReason(const std::string& Windows, const std::optional<std::string>& Where,
                         const std::optional<std::string>& Version) {
    // GateBoxText supplies the TooOld box's own sentence, and the file's name follows it after a
    // colon.
    std::string Text = GateBoxText(THostFault::TooOld) + ": " + FileNamed(Windows, Where);
    // With no Version, the sentence names the missing key and its section rather than a value.
    if (!Version)
        return Text + " holds no " + VersionIdent + " in [" + SystemSection + "].";
    return Text + " gives version \"" + ShownName(AnsiToUtf8(*Version)) + "\".";
}

std::string UnheldNameReason(const std::string& AsHeld, const std::string& Ansi) {
    // AnsiCodePage() supplies the page's number. Ansi is turned back into UTF-8 to show the name
    // the program would use instead.
    return "The host's configuration file " + ShownName(AsHeld) +
           " cannot be read: its name has characters that the ANSI code page " +
           std::to_string(AnsiCodePage()) + " cannot hold (this program would read it as " +
           ShownName(AnsiToUtf8(Ansi)) + ").";
}
