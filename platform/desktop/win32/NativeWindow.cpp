/*
 * Frees what the backend keeps with a window and makes the design's fonts at the screen's
 * resolution.
 */
#include "platform/desktop/win32/NativeWindow.h"

#include "platform/desktop/win32/Scaling.h"
#include "platform/system/win32/SystemError.h"

TNativeWindow::~TNativeWindow() {
    // The label goes before its window, and the font after both windows, which may still draw with
    // it.
    if (NameLabel)
        DestroyWindow(NameLabel);
    if (Handle)
        DestroyWindow(Handle);
    if (Font)
        DeleteObject(Font);
}

HFONT CreateDesignFont(const TFontDesign& Font, int Dpi) {
    // A height of 13 design pixels at 144 dpi gives MulDiv(13, 144, 96), that is 19.5, so 20.
    HFONT Made = CreateFontA(Scaled(Font.Height, Dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Font.Name.c_str());
    if (!Made)
        RaiseLastOSError("The font \"" + Font.Name + "\" cannot be made");
    return Made;
}
