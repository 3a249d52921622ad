#include "platform/desktop/Busy.h"

#include "platform/system/win32/Windows.h"

namespace {

HCURSOR Before = nullptr;

BOOL CALLBACK DrawAgain(HWND Window, LPARAM) {
    RedrawWindow(Window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return TRUE;
}

// Removes the queued messages from First to Last.
void Drop(UINT First, UINT Last) {
    MSG Message;
    while (PeekMessageA(&Message, nullptr, First, Last, PM_REMOVE)) {
    }
}

} // namespace

TBusyCursor::TBusyCursor() {
    // What a box that just closed uncovered is drawn before the work holds
    // the message loop up.
    EnumThreadWindows(GetCurrentThreadId(), DrawAgain, 0);
    Before = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
}

TBusyCursor::~TBusyCursor() {
    // The keys and clicks that came while the work ran, on the client areas
    // and on the frames alike.
    Drop(WM_KEYFIRST, WM_KEYLAST);
    Drop(WM_MOUSEFIRST, WM_MOUSELAST);
    Drop(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
    SetCursor(Before);
}
