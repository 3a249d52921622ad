// The switch of the host's protocol: the window's change of "Protocol" after
// a fresh read, and the command line's settle of both keys.
#pragma once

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

// The stored "Protocol" as the rules read it: the value, or "ftp" when absent.
std::string StoredProtocolText(const TStoredKeys& Keys);

// The window's writes: when Stored, what its fresh read found
// (ReadStoredProtocol), is not Target
// ("ftp" or "http"), makes the two writes or the two deletes
// (StoreProtocol). Returns whether it wrote. Raises EIniFileException when a
// write is refused; a refused "InitDir" write leaves "Protocol" written.
bool ChangeStoredProtocol(const std::string& ConfigFile, const std::string& Stored,
                          const std::string& Target);

struct TSwitch {
    TStoredKeys Before; // as the fresh read found them
    TStoredKeys After;  // as they are, or would be, afterwards
    bool Changed = false;
};

// The command line's settle: reads both keys of ConfigFile afresh; http is
// "Protocol"=http with "InitDir"=korvane/oBRX, ftp is both absent; whatever
// differs is changed in one all-or-nothing replacement, unless DryRun.
// Raises EIniFileException when the write is refused; the file then stays as
// it was.
TSwitch SettleBothKeys(const std::string& ConfigFile, const std::string& Target,
                       bool DryRun = false);
