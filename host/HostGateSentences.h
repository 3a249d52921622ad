// The sentences with which the gate stops a run, the same on every platform;
// each names what the fault concerns. UTF-8, names quoted for a terminal. For
// the host's own sources.
#pragma once

#include "host/HostGate.h"

#include <optional>
#include <string>

// A gate stopped for Fault, with its sentence and the path it concerns.
THostGate GateStopped(THostFault Fault, std::string Reason, std::string Path);

// "Halvora not installed: the registry of WHERE holds no
// HKEY_LOCAL_MACHINE\Software\Korvane\OBRX4 with a ServerPath." (without
// " of WHERE" when Where is not given).
std::string NotInstalledReason(const std::optional<std::string>& Where);

// "The host's configuration file WINDOWS (WHERE) cannot be read: REASON."
// (without the part in brackets when Where is not given); Windows is ANSI,
// the rest UTF-8.
std::string UnreadableConfigReason(const std::string& Windows,
                                   const std::optional<std::string>& Where,
                                   const std::string& Reason);

// The box's version sentence, then where the version was read (the Windows
// path, ANSI, and Where when given) and what it gives:
//   ...: "C:\...\Parmolet.ini" (WHERE) gives version "4".
// or, for a file without one,
//   ...: "C:\...\Parmolet.ini" (WHERE) holds no CD_Version in [System].
std::string TooOldReason(const std::string& Windows, const std::optional<std::string>& Where,
                         const std::optional<std::string>& Version);

// "The host's configuration file AS HELD cannot be read: its name has
// characters that the ANSI code page N cannot hold (this program would read
// it as ANSI FORM)." AsHeld is the name as the registry holds it (UTF-8),
// Ansi its form in the page.
std::string UnheldNameReason(const std::string& AsHeld, const std::string& Ansi);
