/*
 * TIniFile's shared methods pass straight to the profile functions. WriteString turns a refused
 * write into an exception through RaiseIniWriteError.
 */
#include "platform/profile/IniFiles.h"

#include "platform/profile/IniWriteError.h"
#include "platform/profile/ProfileApi.h"

std::string UnableToWriteMessage(const std::string& FileName) {
    return "Unable to write to " + FileName;
}

TIniFile::TIniFile(std::string AFileName) : FileName(std::move(AFileName)) {}

TIniFile::~TIniFile() {
    // All three nulls is the flush form of the call. Its result is ignored, so the destructor
    // never raises.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, FileName.c_str());
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
    char Buffer[2048];
    DWORD N = GetPrivateProfileStringA(Section.c_str(), Ident.c_str(), Default.c_str(), Buffer,
                                       sizeof Buffer, FileName.c_str());
    // N counts the characters copied without the NUL, so the string holds at most 2047 of the 2048
    // bytes.
    return std::string(Buffer, N);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), Value.c_str(),
                                    FileName.c_str()))
        RaiseIniWriteError(FileName);
}

std::optional<std::string> TIniFile::ReadValue(const std::string& Section,
                                               const std::string& Ident) const {
    // No stored value holds a line break, so this default tells an absent key.
    const std::string Absent = "\n";
    // ReadString hands the default back unchanged when the key is missing.
    std::string Value = ReadString(Section, Ident, Absent);
    if (Value == Absent)
        return std::nullopt;
    return Value;
}
