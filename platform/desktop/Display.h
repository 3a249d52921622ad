// Whether a display can be reached before Qt tries: the quick answer for the
// common case of no display at all. What it lets through and Qt still cannot
// open is caught when Qt gives up (TApplication::Initialize).
#pragma once

// True when QT_QPA_PLATFORM is set, or the X display named by DISPLAY or the
// Wayland display named by WAYLAND_DISPLAY accepts a connection. A display on
// another host is taken as reachable.
bool DisplayReachable();

// Where a Wayland session also offers X11 (XWayland) and no platform is
// forced, has Qt run on X11: there the window may stay above others and
// place itself in the middle of the screen, which no Wayland compositor lets
// a client do. Sets QT_QPA_PLATFORM to "xcb" for that; call before Qt opens
// the display.
void PreferX11UnderWayland();
