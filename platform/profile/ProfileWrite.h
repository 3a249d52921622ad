// The steps that every write of the profile service shares: the file opened
// for a change, and its replacement. For the service's own sources.
#pragma once

#include "platform/files/FileReplace.h"

#include <span>
#include <string>

// How often an edit is made before a file that keeps changing under it counts
// as one that cannot be written.
inline constexpr int EditAttempts = 10;

// Forgets what the last write on this thread reported (ProfileWriteReport).
void ClearWriteReport();

// Checks File, opened at Path for a change of FileName: false when the file
// exists but may not be read, which is never replaced. Raises EInOutError when
// the system failed to read it, and when it is not the host's file pinned for
// the run.
bool MayChange(const std::string& Path, const char* FileName, const TFileVersion& File);

// ReplaceFile, keeping what it reports for ProfileWriteReport, and the pin on
// the file that took the old one's place.
TReplaceResult ReplaceForWrite(const std::string& Path, const TFileVersion& File,
                               std::span<const TPiece> Pieces);
