// The Windows profile functions for initialization files
// (GetPrivateProfileStringA, WritePrivateProfileStringA), with ANSI text: on
// Windows the system's, on Linux the service's own over the Wine prefix,
// whose contract linux/ProfileApi.h states.
#pragma once

#ifdef _WIN32
#include "platform/system/win32/Windows.h"
#else
#include "platform/profile/linux/ProfileApi.h"
#endif
