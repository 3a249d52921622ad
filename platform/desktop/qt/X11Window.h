// What a top-level window asks of, and learns from, an X window manager:
// the frame it puts around the window, the taskbar, and the window's leaving
// the screen. Where Qt runs on another platform (Wayland, offscreen) each of
// these does nothing and returns at once. None raises.
#pragma once

#include <QMargins>

class QWidget;

// Asks the window manager for the frame it will put around the top-level
// Window, which this creates but does not map, and returns the frame's
// margins once the answer has come. Returns null margins at once where the
// window manager does not offer the request, and after a tenth of a second
// where it offers it but does not answer.
QMargins RequestFrameExtents(QWidget* Window);

// The frame around Window once it is mapped, from the extents the window
// manager sets when it takes the window in. Waits for them at most half a
// second; null margins where none come, at once where no window manager
// says that it sets them.
QMargins MappedFrameExtents(QWidget* Window);

// Asks that the not yet mapped Window get no taskbar entry of its own.
void SkipTaskbar(QWidget* Window);

// The window that holds the shown top-level Window on the screen: the frame
// that the window manager put around it, else Window's own; 0 where Window
// has no window of its own. Asked while Window is still shown: Qt destroys
// the window of a dialog that it hides.
unsigned ScreenWindowOf(QWidget* Window);

// Waits until ScreenWindow (from ScreenWindowOf) has left the screen,
// unmapped or destroyed, so that what lay beneath it can be drawn again; at
// most five seconds, which only a window manager that hangs makes it take.
// Returns at once for 0.
void WaitOffScreen(unsigned ScreenWindow);

// Sends what Qt has asked of the X server and waits until the server has
// done it, so that the events it caused have come back.
void SyncDisplay();
