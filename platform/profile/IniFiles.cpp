#include "platform/profile/IniFiles.h"

#include "platform/profile/ProfileApi.h"

namespace {

// A refused write says so; one that failed partway says what is on disk.
[[noreturn]] void RaiseWriteError(const std::string& FileName) {
    const std::string& Report = ProfileWriteReport();
    throw EIniFileException(Report.empty() ? "Unable to write to " + FileName : Report);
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
