// The steps of the profile edit rule (ProfileEdit.h) on Linux, over the
// file replacement: the file opened as a TFileVersion, the edit given as
// pieces of new content, and ReplaceFile's swap. The edit itself is the
// subclass's. For the profile service's own sources.
#pragma once

#include "platform/files/linux/FileReplace.h"
#include "platform/profile/ProfileEdit.h"
#include "platform/system/WinTypes.h"

#include <list>
#include <optional>
#include <string>
#include <vector>

class TReplaceSteps : public TEditSteps {
public:
    // FileName is the Windows name as given, for messages; Path its Linux path.
    TReplaceSteps(const char* AFileName, std::string APath)
        : FileName(AFileName), Path(std::move(APath)) {}
    // Opens the file: Refused when it exists but may not be read, which is
    // never replaced. Raises EInOutError when the system failed to read it.
    TEditStep Read() override;
    // ReplaceFile with Pieces, keeping what it reports for ProfileWriteReport.
    TEditStep Swap() override;
    void Discard() override;

protected:
    const char* FileName;
    const std::string Path;
    std::optional<TFileVersion> File;
    // The new content; Texts holds the bytes that the pieces given as text see.
    std::vector<TPiece> Pieces;
    std::list<std::string> Texts;
};

// Forgets what the last write on this thread reported (ProfileWriteReport,
// ProfileWriteReason).
void ClearWriteReport();

// Runs Steps as the rule says and gives the profile functions' answer: TRUE
// when the edit is in place or changed nothing, FALSE otherwise, with the
// reason kept where errno does not tell it (ProfileWriteReason).
BOOL RunProfileEdit(TReplaceSteps& Steps);
