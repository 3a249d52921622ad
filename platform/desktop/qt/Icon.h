// The application's icon, for the taskbar and the window manager.
#pragma once

#include <QIcon>

// The icon of the installed theme under the desktop entry's name, and where
// no theme has it (a build that is not installed) the copy built into the
// program, in the same sizes.
QIcon ApplicationIcon();
