/*
 * Reads the screen's resolution and scales design pixels to it.
 */
#include "platform/desktop/win32/Scaling.h"

#include "platform/system/win32/Windows.h"

int ScreenDpi() {
    HDC Screen = GetDC(nullptr);
    if (!Screen)
        return DesignDpi;
    int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    return Dpi > 0 ? Dpi : DesignDpi;
}

int Scaled(int Pixels, int Dpi) {
    // At 120 dpi, 10 pixels give 12.5, rounded to 13.
    return MulDiv(Pixels, Dpi, DesignDpi);
}
