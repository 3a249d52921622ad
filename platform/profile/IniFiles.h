// TIniFile: one initialization file, reached through the profile functions.
#pragma once

#include "platform/system/SysUtils.h"

#include <string>

// Raised when the profile service refuses a change; the message is
// "Unable to write to <file name as given>".
class EIniFileException : public Exception {
public:
    using Exception::Exception;
    std::string GetClassName() const override { return "EIniFileException"; }
};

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
    // section or the key is absent. Never raises.
    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const;
    // Raises EIniFileException when the value could not be written.
    void WriteString(const std::string& Section, const std::string& Ident,
                     const std::string& Value);
    // Removes the key. Deleting an absent key writes nothing and succeeds; raises
    // EIniFileException when the file holds the key and could not be written.
    void DeleteKey(const std::string& Section, const std::string& Ident);

private:
    std::string FileName;
};
