/*
 * The Linux steps of the profile edit rule over file replacement: Read opens the file as a
 * TFileVersion, Swap hands the subclass's Pieces to ReplaceFile, Discard drops them, and
 * RunProfileEdit turns the rule's outcome into TRUE or FALSE. WriteReport and WriteReason are per
 * thread and outlast a failed write until ClearWriteReport.
 */
#include "platform/profile/linux/ReplaceSteps.h"

#include "platform/files/linux/Descriptor.h"
#include "platform/profile/linux/ProfileKeys.h"
#include "platform/system/SysUtils.h"

namespace {

// What the last write on this thread left on disk when it failed partway,
// and why it failed where errno does not tell.
thread_local std::string WriteReport;
thread_local std::string WriteReason;

} // namespace

const std::string& ProfileWriteReport() {
    return WriteReport;
}

const std::string& ProfileWriteReason() {
    return WriteReason;
}

void ClearWriteReport() {
    WriteReport.clear();
    WriteReason.clear();
}

// emplace replaces any version kept from an earlier attempt; only an Unreadable status stops the
// edit.
TEditStep TReplaceSteps::Read() {
    const TFileVersion& Version = File.emplace(Path);
    if (Version.GetStatus() != TReadStatus::Unreadable)
        return TEditStep::Go;
    if (IsReadFault(Version.GetError()))
        throw EInOutError("Unable to read " + std::string(FileName) + ": " + Version.GetFailure());
    return TEditStep::Refused;
}

TEditStep TReplaceSteps::Swap() {
    // Changed sends the rule to another attempt; Failed and Incomplete end it as Refused.
    switch (ReplaceFile(Path, *File, Pieces, &WriteReport)) {
    case TReplaceResult::Replaced:
        return TEditStep::Done;
    case TReplaceResult::Changed:
        return TEditStep::Changed;
    case TReplaceResult::Failed:
    case TReplaceResult::Incomplete:
        break;
    }
    return TEditStep::Refused;
}

// Pieces go before Texts, whose bytes the text pieces see.
void TReplaceSteps::Discard() {
    Pieces.clear();
    Texts.clear();
    File.reset();
}

// Unchanged counts as success; only KeptChanging sets WriteReason.
BOOL RunProfileEdit(TReplaceSteps& Steps) {
    switch (RunEdit(Steps)) {
    case TEditOutcome::Written:
    case TEditOutcome::Unchanged:
        return TRUE;
    case TEditOutcome::KeptChanging:
        WriteReason = KeptChangingReason();
        return FALSE;
    case TEditOutcome::Refused:
        break;
    }
    return FALSE;
}
