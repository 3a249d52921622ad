// A value read from an initialization file that the caller has open, so that
// the file a check found readable is the file read: a later open of the same
// name could meet another file, or a refusal that reads as an empty file.
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

// [Section] Key of the file open for reading at Fd (which stays the
// caller's; Found is what fstat said when it was opened), as
// GetPrivateProfileStringA gives it through a buffer of 2048 characters:
// a matching pair of surrounding quotes dropped, at most 2047 characters.
// Nothing when the section or the key is absent. Raises EInOutError, naming
// FileName and the system's reason, when the read fails or ends before the
// file's size.
std::optional<std::string> ReadOpenFileValue(int Fd, const struct stat& Found,
                                             const std::string& FileName,
                                             const std::string& Section, const std::string& Key);
