#include "platform/profile/IniFiles.h"

#include "platform/profile/ProfileApi.h"

#include <cerrno>
#include <cstring>
#include <vector>

std::string UnableToWriteMessage(const std::string& FileName) {
    return "Unable to write to " + FileName;
}

namespace {

// A refused write says so; one that failed partway says what is on disk.
[[noreturn]] void RaiseWriteError(const std::string& FileName) {
    int Error = errno; // before anything else can change it
    std::string Reason = ProfileWriteReason();
    if (Reason.empty() && Error != 0)
        Reason = std::strerror(Error);
    const std::string& Report = ProfileWriteReport();
    throw EIniFileException(Report.empty() ? UnableToWriteMessage(FileName) : Report,
                            std::move(Reason));
}

} // namespace

TIniFile::TIniFile(std::string AFileName) : FileName(std::move(AFileName)) {}

TIniFile::~TIniFile() {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, FileName.c_str());
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
    char Buffer[2048];
    DWORD N = GetPrivateProfileStringA(Section.c_str(), Ident.c_str(), Default.c_str(), Buffer,
                                       sizeof Buffer, FileName.c_str());
    return std::string(Buffer, N);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), Value.c_str(),
                                    FileName.c_str()))
        RaiseWriteError(FileName);
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), nullptr, FileName.c_str()))
        RaiseWriteError(FileName);
}

std::optional<std::string> TIniFile::ReadValue(const std::string& Section,
                                               const std::string& Ident) const {
    // No stored value holds a line break, so this default tells an absent key.
    const std::string Absent = "\n";
    std::string Value = ReadString(Section, Ident, Absent);
    if (Value == Absent)
        return std::nullopt;
    return Value;
}

void TIniFile::WriteKeys(
    const std::string& Section,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& Keys) {
    std::vector<TProfileKey> Changes;
    for (const auto& [Ident, Value] : Keys)
        Changes.push_back({Ident.c_str(), Value ? Value->c_str() : nullptr});
    if (!WritePrivateProfileKeys(Section.c_str(), Changes, FileName.c_str()))
        RaiseWriteError(FileName);
}
