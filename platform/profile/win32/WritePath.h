// How a change of an initialization file would be written on Windows, for
// the command line's check, which foresees what the write would do.
#pragma once

#include "platform/system/win32/Windows.h"

#include <optional>
#include <string>

// Where a change of the file at FileName would go, or why it would be
// refused, found by the checks the write makes (the path's length, the
// read-only attribute, a write-open of the file, a copy made and removed in
// its folder), short of writing: the same functions decide the write.
struct TWritePath {
    std::optional<std::string> Refusal; // the system's reason, in ANSI
    DWORD Error = 0;                    // its code
    // The folder refuses new files: the change is made in place, through the
    // profile functions, not all or nothing.
    bool InPlace = false;
};
TWritePath FindWritePath(const std::string& FileName);
