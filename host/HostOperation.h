// The host operations that the window and the command line share once the
// gate (HostGate.h) has passed: the stored keys, and the switch itself (read
// afresh, compare, store).
#pragma once

#include "platform/profile/IniFiles.h"

#include <functional>
#include <optional>
#include <string>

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
