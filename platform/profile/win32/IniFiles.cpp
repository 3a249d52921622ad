// The changes of TIniFile on Windows, through the system's profile functions.
#include "platform/profile/IniFiles.h"

#include "platform/profile/IniWriteError.h"
#include "platform/profile/ProfileEdit.h"
#include "platform/profile/win32/CopySteps.h"
#include "platform/system/win32/SystemError.h"
#include "platform/system/win32/Windows.h"

#include <string>

namespace {

// The refusal names the file as it was built, and carries the system's reason.
[[noreturn]] void Refused(const std::string& FileName, DWORD Error) {
    throw EIniFileException(UnableToWriteMessage(FileName), SystemErrorText(Error));
}

} // namespace

void RaiseIniWriteError(const std::string& FileName) {
    Refused(FileName, GetLastError());
}

// An absent key is not deleted: nothing is written. A delete that the system
// refuses is reported, as any refused write is.
void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    if (!ReadValue(Section, Ident))
        return;
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), nullptr, FileName.c_str()))
        Refused(FileName, GetLastError());
}

// The changes are made as the profile edit rule has it (TCopySteps): on a
// copy of what the file holds, put in its place only while the file is still
// that, or where the folder refuses the copy, on the file itself.
void TIniFile::WriteKeys(
    const std::string& Section,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& Keys) {
    if (HoldsLineBreak(Section.c_str()))
        Refused(FileName, ERROR_INVALID_PARAMETER);
    for (const auto& [Ident, Value] : Keys)
        if (HoldsLineBreak(Ident.c_str()) || (Value && HoldsLineBreak(Value->c_str())))
            Refused(FileName, ERROR_INVALID_PARAMETER);
    TCopySteps Steps(FileName, Section, Keys);
    switch (RunEdit(Steps)) {
    case TEditOutcome::Written:
    case TEditOutcome::Unchanged:
        return;
    case TEditOutcome::Refused:
        Refused(FileName, Steps.GetError());
    case TEditOutcome::KeptChanging:
        throw EIniFileException(UnableToWriteMessage(FileName), KeptChangingReason());
    }
}
