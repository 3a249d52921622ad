// What the host gate of each platform (HostGate.cpp on Linux,
// win32/HostGate.cpp on Windows) shares: its sentences and its last step. For
// the host's own sources.
#pragma once

#include "host/HostOperation.h"

#include <optional>
#include <string>

// A gate stopped for Fault, with its sentence and the path it concerns.
THostGate GateStopped(THostFault Fault, std::string Reason, std::string Path);

// "Halvora not installed: the registry of WHERE holds no
// HKEY_LOCAL_MACHINE\Software\Korvane\OBRX4 with a ServerPath." (without
// " of WHERE" when Where is not given). UTF-8.
std::string NotInstalledReason(const std::optional<std::string>& Where);

// "The host's configuration file WINDOWS (WHERE) cannot be read: REASON."
// (without the part in brackets when Where is not given); Windows is ANSI,
// the rest and the result UTF-8, names quoted for a terminal.
std::string UnreadableConfigReason(const std::string& Windows,
                                   const std::optional<std::string>& Where,
                                   const std::string& Reason);

// The gate's last step, once the host's file could be opened: reads its
// version into Gate, and stops Gate as TooOld (Path naming the file) when the
// version does not pass, with the box's sentence, then where the version was
// read (the Windows path, and Where when given) and what it is.
void PassVersionGate(THostGate& Gate, std::string Path, const std::optional<std::string>& Where);
