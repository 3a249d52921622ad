// The Windows registry functions (RegOpenKeyExA, RegQueryValueExA,
// RegCloseKey, the REG_ types), with ANSI text, and RegistryView, the view
// that every key is opened in: on Windows the system's (win32/RegistryApi.h),
// on Linux over the Wine prefix's registry file (linux/RegistryApi.h).
#pragma once

#ifdef _WIN32
#include "platform/registry/win32/RegistryApi.h"
#else
#include "platform/registry/linux/RegistryApi.h"
#endif
