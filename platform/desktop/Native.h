// The windows of the controls and forms, as the backend in use makes them:
// the portable headers name them only through these types, which each
// backend declares in its own Native.h.
//   TNativeWindow  a control's or a form's window
//   TNativeButton  a button's window
//   TNativeEdit    an edit's window
#pragma once

#ifdef _WIN32
#include "platform/desktop/win32/Native.h"
#else
#include "platform/desktop/qt/Native.h"
#endif
