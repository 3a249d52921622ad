// The few Windows scalar and pointer types that the platform functions are
// declared with (BOOL, DWORD, LONG, LPCSTR, REGSAM, ...), so that their
// signatures read as documented: on Windows the system's own, on Linux
// linux/WinTypes.h.
#pragma once

#ifdef _WIN32
#include "platform/system/win32/Windows.h"
#else
#include "platform/system/linux/WinTypes.h"
#endif
