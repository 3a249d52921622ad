// The changes of TIniFile that the profile stand-ins make all or nothing.
#include "platform/profile/IniFiles.h"

#include "platform/profile/IniWriteError.h"
#include "platform/profile/linux/ProfileKeys.h"

#include <cerrno>
#include <cstring>
#include <vector>

// A refused write says so; one that failed partway says what is on disk.
void RaiseIniWriteError(const std::string& FileName) {
    int Error = errno; // before anything else can change it
    std::string Reason = ProfileWriteReason();
    if (Reason.empty() && Error != 0)
        Reason = std::strerror(Error);
    const std::string& Report = ProfileWriteReport();
    throw EIniFileException(Report.empty() ? UnableToWriteMessage(FileName) : Report,
                            std::move(Reason));
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), nullptr, FileName.c_str()))
        RaiseIniWriteError(FileName);
}

void TIniFile::WriteKeys(
    const std::string& Section,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& Keys) {
    std::vector<TProfileKey> Changes;
    for (const auto& [Ident, Value] : Keys)
        Changes.push_back({Ident.c_str(), Value ? Value->c_str() : nullptr});
    if (!WritePrivateProfileKeys(Section.c_str(), Changes, FileName.c_str()))
        RaiseIniWriteError(FileName);
}
