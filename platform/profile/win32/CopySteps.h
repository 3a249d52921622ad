// The steps of the profile edit rule (ProfileEdit.h) on Windows: the file's
// bytes and identity read through one handle, the edit made on a copy beside
// it through the system's profile functions, and the copy put in the file's
// place by one rename. For the profile service's own sources.
#pragma once

#include "platform/profile/ProfileEdit.h"
#include "platform/profile/win32/WritePath.h"
#include "platform/system/win32/Windows.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

using TKeyChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// What tells one version of a file apart from a later one, short of its bytes.
struct TFileIdentity {
    DWORD Volume = 0, IndexHigh = 0, IndexLow = 0, SizeHigh = 0, SizeLow = 0;
    FILETIME Written{};
    bool operator==(const TFileIdentity& B) const {
        return Volume == B.Volume && IndexHigh == B.IndexHigh && IndexLow == B.IndexLow &&
               SizeHigh == B.SizeHigh && SizeLow == B.SizeLow &&
               Written.dwLowDateTime == B.Written.dwLowDateTime &&
               Written.dwHighDateTime == B.Written.dwHighDateTime;
    }
};

class TCopySteps : public TEditSteps {
public:
    TCopySteps(const std::string& AFileName, const std::string& ASection, const TKeyChanges& AKeys);
    ~TCopySteps() override;
    TCopySteps(const TCopySteps&) = delete;
    TCopySteps& operator=(const TCopySteps&) = delete;

    // Reads the file's bytes and identity (volume, file index, size, time of
    // the last write) through one handle. Refused
    // when the path is too long, the file read-only or refused for writing.
    TEditStep Read() override;
    // Copies the file beside it (CopyFileA keeps its attributes and streams),
    // checks that the copy holds the bytes read, gives it the file's security
    // descriptor and makes the changes on it. Unchanged when the changes leave
    // the bytes as they were. Where the folder refuses the copy, makes the
    // changes on the file itself, in place: Done.
    TEditStep Edit() override;
    // Checks that the file is still the version read, and renames the copy over it
    // (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH); a file that was absent must still be
    // absent. Then checks that the copy is what the path names.
    TEditStep Swap() override;
    // Removes the copy, if any.
    void Discard() override;

    // The system's code for a refused step.
    DWORD GetError() const { return Error; }

private:
    TEditStep Refuse(DWORD AError);
    TEditStep EditInPlace();

    const std::string& FileName;
    const std::string& Section;
    const TKeyChanges& Keys;
    std::string CopyName;
    int Attempt = 0;
    TFileIdentity Version; // of the file as read
    bool Absent = false;
    bool CopyMade = false;
    std::string Bytes;
    DWORD Error = 0;
};
