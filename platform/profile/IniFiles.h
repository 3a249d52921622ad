// TIniFile: one initialization file, reached through the profile functions.
#pragma once

#include "platform/system/SysUtils.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Raised when the profile service refuses a change; the message is
// "Unable to write to <file name as given>", or, when the change failed
// partway, a sentence that says what is on disk.
class EIniFileException : public Exception {
public:
    explicit EIniFileException(std::string AMessage, std::string AReason = {})
        : Exception(std::move(AMessage)), Reason(std::move(AReason)) {}
    std::string GetClassName() const override { return "EIniFileException"; }
    // Why the service refused, in words: the system's reason ("Permission
    // denied"), or that another program changed the file at every attempt;
    // empty when it is not known.
    const std::string& GetReason() const { return Reason; }

private:
    std::string Reason;
};

// "Unable to write to FileName", the message of EIniFileException.
std::string UnableToWriteMessage(const std::string& FileName);

class TIniFile {
public:
    // Records the file name only; the file is neither opened nor tested.
    explicit TIniFile(std::string AFileName);
    // Asks the profile service to flush the file, as the Windows class does on
    // its way out. The service keeps no copy (every call reads and writes the
    // file itself), so nothing is written. Never raises.
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // The stored value, at most 2047 characters, or Default when the file, the
    // section or the key is absent. Raises EInOutError when the file is there
    // but cannot be read.
    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const;
    // The stored value as ReadString gives it, or nothing when the file, the
    // section or the key is absent. Raises EInOutError when the file could
    // not be read.
    std::optional<std::string> ReadValue(const std::string& Section,
                                         const std::string& Ident) const;
    // Raises EIniFileException when the value could not be written, and
    // EInOutError when the file could not be read.
    void WriteString(const std::string& Section, const std::string& Ident,
                     const std::string& Value);
    // Removes the key. Deleting an absent key writes nothing and succeeds; raises
    // EIniFileException when the file holds the key and could not be written.
    void DeleteKey(const std::string& Section, const std::string& Ident);

    // Sets each key to its value, or deletes it when the value is nothing, in
    // order, in one replacement of the file: either every change is made or
    // none. Raises EIniFileException when the file could not be written.
    void WriteKeys(const std::string& Section,
                   const std::vector<std::pair<std::string, std::optional<std::string>>>& Keys);

private:
    std::string FileName;
};
