// The system's reason for an error code, on Windows.
#pragma once

#include "platform/system/WinTypes.h"

#include <string>

// The system's text for Error (FormatMessageA, in the ANSI code page), without
// the line break and the period that end it; "error N" when the system has no
// text for it.
std::string SystemErrorText(DWORD Error);
