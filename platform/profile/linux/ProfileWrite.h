// The steps that every write of the profile service shares: the file opened
// for a change, and its replacement. For the service's own sources.
#pragma once

#include "platform/files/linux/FileReplace.h"
#include "platform/system/WinTypes.h"

#include <span>
#include <string>

// How often an edit is made before a file that keeps changing under it counts
// as one that cannot be written. An attempt may lose to a program that saves
// the file every few milliseconds, since the sync of the new content takes
// about as long; this many attempts make a switch that fails that way all
// but impossible, and still give up within a second of a file that never
// stops changing.
inline constexpr int EditAttempts = 50;

// Forgets what the last write on this thread reported (ProfileWriteReport,
// ProfileWriteReason).
void ClearWriteReport();

// The failure of an edit that found the file changed by another program at
// each of its EditAttempts: says so (ProfileWriteReason). Returns FALSE.
BOOL ChangedAtEveryAttempt();

// Checks File, opened for a change of FileName: false when the file exists but
// may not be read, which is never replaced. Raises EInOutError when the system
// failed to read it.
bool MayChange(const char* FileName, const TFileVersion& File);

// ReplaceFile, keeping what it reports for ProfileWriteReport.
TReplaceResult ReplaceForWrite(const std::string& Path, const TFileVersion& File,
                               std::span<const TPiece> Pieces);
