// The system's reason for an error code, and the exception for a system call
// that failed, on Windows.
#pragma once

#include "platform/system/SysUtils.h"
#include "platform/system/WinTypes.h"

#include <string>

// The system's text for Error (FormatMessageA, in the ANSI code page), without
// the line break and the period that end it; "error N" when the system has no
// text for it.
std::string SystemErrorText(DWORD Error);

// A system call failed: the message names what was being done and the
// system's reason ("The message box cannot be made: Invalid window handle");
// ErrorCode is the system's code (GetLastError).
class EOSError : public Exception {
public:
    EOSError(const std::string& What, DWORD AErrorCode)
        : Exception(What + ": " + SystemErrorText(AErrorCode)), ErrorCode(AErrorCode) {}
    std::string GetClassName() const override { return "EOSError"; }
    DWORD ErrorCode;
};

// Raises EOSError for What with the calling thread's last error.
[[noreturn]] void RaiseLastOSError(const std::string& What);
