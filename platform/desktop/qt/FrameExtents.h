// The frame a window manager puts around a window, known before the window
// is mapped, so that the frame rather than the window inside it is centred.
#pragma once

#include <QMargins>

class QWidget;

// Asks an X window manager for the frame it will put around the top-level
// Window, which this creates but does not map, and returns the frame's
// margins once the answer has come. Returns null margins at once where there
// is no X window manager that tells, and after a tenth of a second where one
// does not answer. Raises nothing.
QMargins FrameExtents(QWidget* Window);
