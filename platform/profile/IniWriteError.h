// What TIniFile's platform part gives its shared part. For the profile
// service's own sources.
#pragma once

#include <string>

// Raises EIniFileException for a write to FileName that the profile service
// refused: "Unable to write to FileName", or where the system can tell, the
// sentence that says what is on disk.
[[noreturn]] void RaiseIniWriteError(const std::string& FileName);
