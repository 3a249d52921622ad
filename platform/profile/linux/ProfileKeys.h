// What the Linux profile service gives beyond the Windows functions: several
// keys changed in one replacement of the file, and what a refused write left
// on disk and why. Linux only: on Windows the profile functions are the
// system's.
#pragma once

#include "platform/profile/ProfileApi.h"

#include <span>
#include <string>

// One key of a WritePrivateProfileKeys call: String is the value, or null to
// delete the key.
struct TProfileKey {
    LPCSTR KeyName;
    LPCSTR String;
};

// Makes every change of Keys to [AppName], in order, each on the content the
// ones before it left, as WritePrivateProfileStringA makes one, and replaces
// the file once with all of them: the file holds either all the changes or
// none. An edit that leaves the file as it is writes nothing. Returns FALSE as
// WritePrivateProfileStringA does, a null KeyName being refused too.
BOOL WritePrivateProfileKeys(LPCSTR AppName, std::span<const TProfileKey> Keys, LPCSTR FileName);

// After WritePrivateProfileStringA returned FALSE on this thread: empty when
// the file is as it was, else one sentence saying what is on disk (the change
// made but not yet durable, a file left beside it, a file the disk tore).
const std::string& ProfileWriteReport();

// After WritePrivateProfileStringA returned FALSE on this thread: why, where
// errno does not say it (that another program changed it at each attempt),
// else empty.
const std::string& ProfileWriteReason();
