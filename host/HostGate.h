// The gate a run passes before the host's file is used, the check that a
// change could be written, and the sentences of a refused write: one rule for
// the window and the command line on every platform (HostGate.cpp), over the
// primitives each platform gives (HostGateSystem.h).
#pragma once

#include "platform/profile/IniFiles.h"

#include <optional>
#include <string>

// Why the gate stopped a run.
enum class THostFault {
    None,
    NotPrefix,          // the prefix folder is missing, or holds no system.reg
    RegistryUnreadable, // system.reg is there but cannot be read, or is damaged
    NotInstalled,       // no host key, or an empty "ServerPath"
    NoConfigFile,       // the host's file cannot be named, or is missing
    ConfigUnreadable,   // the host's file is there but cannot be opened or read
    TooOld              // the host's version is below 5, or not given
};

struct THostGate {
    THostFault Fault = THostFault::None;
    // One sentence giving the true reason (UTF-8, names quoted for a
    // terminal); empty when the gate passed.
    std::string Reason;
    // The path that the fault concerns, the Linux one on Linux (UTF-8 bytes as
    // the file system has them), the Windows one in UTF-8 on Windows; empty
    // when there is none.
    std::string Path;
    std::string ConfigFile; // the Windows path (ANSI), once the host is found
    std::optional<std::string>
        ConfigPath; // its Linux path, when it can be named (never on Windows)
    // [System] "CD_Version" (ANSI) as the gate read it; nothing until it is
    // read, and when the file holds none.
    std::optional<std::string> Version;
};

// Finds the host (FindHost: on Linux the prefix, its system.reg and the host's
// key in it; on Windows the host's key), then opens its file for reading and
// reads the version through that same open (ReadHostFile), so that the file
// found readable is the file whose version decides. A file that is missing
// stops the gate as NoConfigFile; one that is there but cannot be opened or
// read (on Windows also a path of MAX_PATH characters or more, which the
// profile functions cannot take), and a host folder whose name has
// characters that the ANSI code page cannot hold, as ConfigUnreadable, never
// as a host too old; a version that does not pass, or none, as TooOld. Raises what HostInstalled
// raises, and EInOutError for a fault of the device or the system.
THostGate PassHostGate();

// The text the window's box shows for Fault: "Halvora not installed" until
// the host is found, then the version message. (The window reports
// ConfigUnreadable as an error instead.)
std::string GateBoxText(THostFault Fault);

// What a change of the file at Path (its Linux path; on Windows its Windows
// path) would meet, found by the checks the write makes, short of writing.
// On Linux a file that exists must be a regular file with a write permission
// bit, writable by the effective user; one that is absent needs a folder the
// effective user may create a file in. On Windows the file must open for
// writing and deleting, as the replacement opens it.
struct TWriteForecast {
    // The system's reason ("Permission denied", "Read-only file system") why
    // the write would be refused (UTF-8); nothing when it would be let
    // through.
    std::optional<std::string> Refusal;
    // Why a write let through would be made in place, not as a whole-file
    // replacement (UTF-8, a fragment such as "its folder refuses new files");
    // nothing for a replacement, and always nothing beside a Refusal.
    std::optional<std::string> InPlace;
};
TWriteForecast ForeseeWrite(const std::string& Path);

// The sentence that reports a refused change of the host's file that Gate
// passed (UTF-8, names quoted for a terminal): Message, the
// EIniFileException's, with the file's Linux path where the gate named it,
// and Reason:
//   Unable to write to C:\...\Parmolet.ini (LINUX PATH): REASON.
// then, on Windows, for a file under a folder that only administrators may
// change, what to do:
//   ... Run it from an elevated prompt ("Run as administrator"): C:\Program
//   Files is changed by administrators only.
std::string WriteFailureText(const std::string& Message, const THostGate& Gate,
                             const std::string& Reason);
// The same for E, with the refusal that ForeseeWrite finds, else the reason
// E carries.
std::string WriteFailureText(const EIniFileException& E, const THostGate& Gate);
