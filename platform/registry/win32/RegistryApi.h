// The Windows registry functions, advapi32's own, and the view that every
// key is opened in.
#pragma once

#include "platform/system/win32/Windows.h"

// The registry's 32-bit view, which a 32-bit program on 64-bit Windows has by
// itself (32-bit Windows ignores the flag): a 64-bit build of the same
// sources, which the tests run where 32-bit code cannot, sees the same keys.
// The 64-bit view is never asked for.
constexpr REGSAM RegistryView = KEY_WOW64_32KEY;
