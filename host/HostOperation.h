// The host operations that the window and the command line share: the gate a
// run passes before the host's file is used, the check that a change could
// be written, and the switch itself (read afresh, compare, store).
#pragma once

#include "platform/profile/IniFiles.h"

#include <functional>
#include <optional>
#include <string>

// Why the gate stopped a run.
enum class THostFault {
    None,
    NotPrefix,          // the prefix folder is missing, or holds no system.reg
    RegistryUnreadable, // system.reg is there but cannot be opened for reading
    NotInstalled,       // no host key, or an empty "ServerPath"
    NoConfigFile,       // the host's file cannot be named, or is missing
    ConfigUnreadable,   // the host's file is there but cannot be opened for reading
    TooOld              // the host's version is below 5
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
        ConfigPath;      // its Linux path, when it can be named (never on Windows)
    std::string Version; // [System] "CD_Version", once read
};

// Checks, in the prefix in use (WinePrefixPath()) and in this order: the
// prefix is a folder holding system.reg, which can be opened for reading; the
// host is installed (HostInstalled, which fills HostServerPath, reading the
// registry through that same open); its file can be opened for reading; its
// version passes. On Windows: the host is installed, its file's Windows path
// is shorter than MAX_PATH and the file opens for reading (CreateFileA, since
// the profile functions would give the default for a file they cannot open),
// its version passes. Raises what HostInstalled and the file's read raise.
THostGate PassHostGate();

// The text the window's box shows for Fault, as it always has: "Halvora not
// installed" until the host is found, then the version message. (The window
// reports ConfigUnreadable as an error instead.)
std::string GateBoxText(THostFault Fault);

// The system's reason ("Permission denied", "Read-only file system") why the
// file at Path (its Linux path; on Windows its Windows path) could not be
// replaced, found by the checks the write makes, short of writing. On Linux
// a file that exists must be a regular file with a write permission bit,
// writable by the effective user; one that is absent needs a folder the
// effective user may create a file in. On Windows the file must open for
// writing and deleting, as the replacement opens it. Nothing when the write
// would be let through.
std::optional<std::string> WriteRefusal(const std::string& Path);

// The sentence that reports a refused change of the host's file that Gate
// passed (UTF-8, names quoted for a terminal): Message, the
// EIniFileException's, with the file's Linux path where the gate named it,
// and Reason:
//   Unable to write to C:\...\Parmolet.ini (LINUX PATH): REASON.
std::string WriteFailureText(const std::string& Message, const THostGate& Gate,
                             const std::string& Reason);
// The same for E, with the reason that WriteRefusal finds, else the one E
// carries.
std::string WriteFailureText(const EIniFileException& E, const THostGate& Gate);

// The two keys as they are stored; nothing for an absent key.
struct TStoredKeys {
    std::optional<std::string> Protocol;
    std::optional<std::string> InitDir;
    bool operator==(const TStoredKeys&) const = default;
};

// Both keys of ConfigFile as they are stored. Never raises but for a read error.
TStoredKeys ReadStoredKeys(const std::string& ConfigFile);

// How a switch settles the file.
enum class TSettle {
    // As the window does: compares "Protocol" (absent reads "ftp") with the
    // target and, when it differs, makes the two writes or the two deletes.
    ProtocolKey,
    // As the command line does: http is "Protocol"=http with
    // "InitDir"=korvane/oBRX, ftp is both absent; whatever differs is changed
    // in one all-or-nothing replacement.
    BothKeys
};

struct TSwitch {
    TStoredKeys Before; // as the fresh read found them
    TStoredKeys After;  // as they are, or would be, afterwards
    bool Changed = false;
};

// Reads the stored keys of ConfigFile afresh ("InitDir" only for BothKeys),
// hands the stored "Protocol" (absent: "ftp") to OnRead when given, compares
// with Target ("ftp" or "http") as How says and, unless DryRun, stores Target
// when it differs. Raises EIniFileException when the write is refused; with
// ProtocolKey a refused "InitDir" write leaves "Protocol" written, with
// BothKeys the file stays as it was.
TSwitch SwitchProtocol(const std::string& ConfigFile, const std::string& Target, TSettle How,
                       bool DryRun = false,
                       const std::function<void(const std::string& Stored)>& OnRead = {});

// The stored "Protocol" as the rules read it: the value, or "ftp" when absent.
std::string StoredProtocolText(const TStoredKeys& Keys);
