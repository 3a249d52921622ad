// Whether a display can be reached before Qt tries: the quick answer for the
// common case of no display at all. What it lets through and Qt still cannot
// open is caught when Qt gives up (TApplication::Initialize).
#pragma once

// True when QT_QPA_PLATFORM is set, or the X display named by DISPLAY or the
// Wayland display named by WAYLAND_DISPLAY accepts a connection. A display on
// another host is taken as reachable.
bool DisplayReachable();

// Chooses how Qt meets a Wayland session; call before Qt opens the display.
// Where X11 is offered too (XWayland) and no platform is forced, Qt runs on
// X11 (QT_QPA_PLATFORM=xcb): there the window may stay above others and place
// itself in the middle of the screen, which no Wayland compositor lets a
// client do. With Wayland alone, Qt draws no title bar of its own
// (QT_WAYLAND_DISABLE_WINDOWDECORATION=1 unless set): one as wide as the
// fixed-size window would cut its caption and offer to maximise it. A
// compositor that decorates windows itself (kwin) still does.
void ChoosePlatform();
