// Whether a display can be reached before Qt tries, since Qt aborts when it
// finds none.
#pragma once

// True when QT_QPA_PLATFORM is set, or the X display named by DISPLAY or the
// Wayland display named by WAYLAND_DISPLAY accepts a connection. A display on
// another host is taken as reachable.
bool DisplayReachable();
