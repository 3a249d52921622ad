// The Win32 backend's windows: each control and form is a TNativeWindow
// (win32/NativeWindow.h), which holds its window handle.
#pragma once

struct TNativeWindow;

using TNativeButton = TNativeWindow;
using TNativeEdit = TNativeWindow;
