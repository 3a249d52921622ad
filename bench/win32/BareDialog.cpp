// The least a Win32 program does to show the utility's window: a dialog
// frame titled "Bare Dialog" with its three controls (two read-only edits and
// a button, with their texts), over user32 alone, for the start-up benchmark
// to set flprotocol.exe against. It ends when the window is closed.
#include "platform/system/win32/Windows.h"

namespace {

LRESULT CALLBACK DialogProcedure(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    switch (Message) {
    case WM_CLOSE:
        DestroyWindow(Window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(Window, Message, W, L);
    }
}

void AddControl(HWND Parent, const char* Class, const char* Text, DWORD Style, RECT Place) {
    HWND Control = CreateWindowExA(0, Class, Text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | Style,
                                   Place.left, Place.top, Place.right, Place.bottom, Parent,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(Control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int Show) {
    WNDCLASSA Class{};
    Class.lpfnWndProc = DialogProcedure;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = "BareDialog";
    RegisterClassA(&Class);
    RECT Frame{0, 0, 246, 101};
    DWORD Style = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    AdjustWindowRectEx(&Frame, Style, FALSE, WS_EX_DLGMODALFRAME);
    HWND Dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, "BareDialog", "Bare Dialog", Style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, Frame.right - Frame.left,
                                  Frame.bottom - Frame.top, nullptr, nullptr, Instance, nullptr);
    AddControl(Dialog, "EDIT", "The current protocol:", ES_READONLY, {20, 8, 137, 17});
    AddControl(Dialog, "EDIT", "ftp", ES_READONLY, {164, 8, 45, 17});
    AddControl(Dialog, "BUTTON", "Change to use http", BS_DEFPUSHBUTTON, {92, 48, 125, 33});
    ShowWindow(Dialog, Show);
    MSG Message;
    while (GetMessageA(&Message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(Dialog, &Message)) {
            TranslateMessage(&Message);
            DispatchMessageA(&Message);
        }
    }
    return 0;
}
