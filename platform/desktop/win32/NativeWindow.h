// The Win32 backend's window of a control or a form: the window handle and
// what the backend keeps with it. The control or form owns it; destroying it
// destroys the window and the font made for it.
#pragma once

#include "platform/desktop/Design.h"
#include "platform/system/win32/Windows.h"

#include <string>

class TWinControl;

struct TNativeWindow {
    TNativeWindow() = default;
    ~TNativeWindow();
    TNativeWindow(const TNativeWindow&) = delete;
    TNativeWindow& operator=(const TNativeWindow&) = delete;

    HWND Handle = nullptr;
    HFONT Font = nullptr; // the design's font, when the window has one of its own
    // A hidden static text just before this window in the tab order, which
    // screen readers take for its label; null when it has none.
    HWND NameLabel = nullptr;
    // Forms: the system colour (COLOR_) the client area is painted in, and
    // the control that had the focus when the form was last deactivated.
    int Color = COLOR_BTNFACE;
    HWND LastFocus = nullptr;
};

// A font of the design, scaled for a screen of Dpi dots per inch. Raises
// EOSError when the system makes none.
HFONT CreateDesignFont(const TFontDesign& Font, int Dpi);
