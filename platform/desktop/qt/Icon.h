// The application's icon, for the taskbar and the window manager.
#pragma once

#include <QIcon>

// The icon of the installed theme under the desktop entry's name, and where
// no theme has it (a build that is not installed) the copy built into the
// program, in the same sizes.
QIcon ApplicationIcon();

// Sets ApplicationIcon as every window's once the first window is on the
// screen: the theme's lookup takes milliseconds that the window need not wait
// for, and the window manager takes the icon up when it comes.
void SetIconOnceShown();
