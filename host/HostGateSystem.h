// What each platform gives the gate's rule (HostGate.cpp): how the host is
// found, and how its file is opened and its version read. Defined in
// linux/HostGateSystem.cpp over a Wine prefix and in win32/HostGateSystem.cpp
// on Windows. For the host's own sources.
#pragma once

#include "host/HostGate.h"

#include <optional>
#include <string>

// Finds the host and names its file into Gate (ConfigFile, and ConfigPath on
// Linux). False when it is not found, with Gate stopped: Fault, its sentence
// and its path. Raises what HostInstalled raises.
bool FindHost(THostGate& Gate);

// Stops Gate as ConfigUnreadable when the host's folder that HostInstalled
// found has characters that the ANSI code page cannot hold, so that the
// program would name another file, or none: false then, the gate's path
// Registry, the file the name was read from (empty on Windows, whose
// registry is no file of its own).
// Each FindHost calls it once the host is found, before the file is named
// (HostGate.cpp).
bool ServerPathHeld(THostGate& Gate, const std::string& Registry);

// What a person can do about a name that the ANSI code page cannot hold: a
// sentence naming the setting that chooses the page on this platform.
std::string CodePageAdvice();

// What opening the host's file for reading found.
enum class THostFileState {
    Read,    // it opened, and Version is what it holds
    Missing, // the system says no such file or folder
    Refused  // it is there, but cannot be opened or read
};

struct THostFileRead {
    THostFileState State = THostFileState::Read;
    std::string Refusal;                // why it is Missing or Refused (UTF-8)
    std::optional<std::string> Version; // [System] "CD_Version" (ANSI) when Read
};

// Opens the file that Gate names for reading and reads its version through
// that same open. Raises EInOutError for a fault of the device or the system.
THostFileRead ReadHostFile(const THostGate& Gate);

// The reason a write refusal carries (EIniFileException::GetReason), in UTF-8.
std::string ReasonShown(const std::string& Reason);

// What a person can do about a refused write of the file at Windows (its
// Windows path, ANSI): on Windows, where it is under a folder that only
// administrators may change (Program Files, the Windows folder), a sentence
// saying to run the program elevated; empty otherwise, and on Linux.
std::string RefusalAdvice(const std::string& Windows);

// ForeseeWrite's checks, as this platform's write makes them: the refusal,
// and where there is none, why the write would go in place.
TWriteForecast FileWriteForecast(const std::string& Path);
