// The one place the Windows headers are included from. <windows.h> defines
// macros that would quietly rename the project's own names: GetMessage and
// GetClassName (methods of Exception) become GetMessageA and GetClassNameA,
// min and max break the standard library. This header keeps the system's
// types, constants and functions (DWORD, TRUE, HKEY_LOCAL_MACHINE,
// ERROR_SUCCESS, KEY_READ, RegOpenKeyExA, GetPrivateProfileStringA...) and
// takes those macros back. Only Windows builds include it.
#pragma once

#ifndef _WIN32
#error "platform/system/win32/Windows.h is for the Windows build only"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

#undef GetMessage
#undef GetClassName
