// TIniFile: one initialization file, reached through the profile functions.
#pragma once

#include "platform/system/SysUtils.h"

#include <string>

// Raised when the profile service refuses a change; the message is
// "Unable to write to <file name as given>", or, when the change failed
// partway, a sentence that says what is on disk.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
    std::string GetClassName() const override { return "EIniFileException"; }
};

class TIniFile {
public:
    // Records the file name only; the file is neither opened nor tested.
    explicit TIniFile(std::string AFileName);
    // Flushes the profile service's copy of the file. Never raises.
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // The stored value, at most 2047 characters, or Default when the file, the
    // section or the key is absent. Raises EInOutError when the file is there
    // but cannot be read.
    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const;
    // Raises EIniFileException when the value could not be written, and
    // EInOutError when the file could not be read.
    void WriteString(const std::string& Section, const std::string& Ident,
                     const std::string& Value);
    // Removes the key. Deleting an absent key writes nothing and succeeds; raises
    // EIniFileException when the file holds the key and could not be written.
    void DeleteKey(const std::string& Section, const std::string& Ident);

private:
    std::string FileName;
};
