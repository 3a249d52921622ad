/*
 * Answers a dialog box shown by the thread that builds the watch, from a watcher thread. That
 * thread polls every Poll milliseconds, for up to Bound, for a visible dialog whose focused
 * control is its direct child. It then records the box's texts, styles, places, buttons and
 * default and focus ids into Box, and posts the chosen answer. Seen and the destructor set Stopped
 * and join the thread, so Box is read only after the watcher has finished writing it.
 */
#include "tests/win32/BoxWatch.h"

#include "platform/desktop/win32/DialogBox.h"

#include <chrono>

namespace {

// Long enough for a busy machine; a box that never comes fails the test
// instead of hanging it.
constexpr auto Bound = std::chrono::seconds(30);
constexpr DWORD Poll = 10; // milliseconds between two looks

std::string WindowText(HWND Window) {
    char Buffer[1024];
    int Length = GetWindowTextA(Window, Buffer, sizeof Buffer);
    return std::string(Buffer, static_cast<std::size_t>(Length));
}

struct TFind {
    HWND Box = nullptr;
};

// Returning FALSE stops the enumeration, so only the first visible "#32770" window in enumeration
// order is kept.
BOOL CALLBACK FindDialog(HWND Window, LPARAM Param) {
    char Class[64];
    if (IsWindowVisible(Window) && GetClassNameA(Window, Class, sizeof Class) > 0 &&
        std::string(Class) == "#32770") {
        reinterpret_cast<TFind*>(Param)->Box = Window;
        return FALSE;
    }
    return TRUE;
}

// The box of Thread once it is shown with the focus inside it.
HWND ShownBox(DWORD Thread, HWND& Focus) {
    TFind Find;
    EnumThreadWindows(Thread, FindDialog, reinterpret_cast<LPARAM>(&Find));
    if (Find.Box == nullptr)
        return nullptr;
    GUITHREADINFO Info{};
    Info.cbSize = sizeof Info;
    // Requiring the focus on a direct child of the box means the box has been shown and has taken
    // the focus before any of it is read.
    if (!GetGUIThreadInfo(Thread, &Info) || Info.hwndFocus == nullptr ||
        GetParent(Info.hwndFocus) != Find.Box)
        return nullptr;
    Focus = Info.hwndFocus;
    return Find.Box;
}

} // namespace

TBoxWatch::TBoxWatch(TBoxAnswer Answer)
    : Watcher(&TBoxWatch::Watch, this, GetCurrentThreadId(), Answer) {}

TBoxWatch::~TBoxWatch() {
    Stopped = true;
    if (Watcher.joinable())
        Watcher.join();
}

const TSeenBox& TBoxWatch::Seen() {
    Stopped = true;
    if (Watcher.joinable())
        Watcher.join();
    return Box;
}

void TBoxWatch::Watch(DWORD Thread, TBoxAnswer Answer) {
    HWND Focus = nullptr;
    HWND Found = nullptr;
    auto End = std::chrono::steady_clock::now() + Bound;
    while ((Found = ShownBox(Thread, Focus)) == nullptr) {
        // Stopped is checked only while waiting. Once a box is found, Watch runs to the end, so a
        // join waits until the answer is posted.
        if (Stopped)
            return;
        if (std::chrono::steady_clock::now() > End) {
            // Ends a modal loop that shows nothing, so that the test fails
            // rather than hangs.
            PostThreadMessageW(Thread, WM_QUIT, 0, 0);
            return;
        }
        Sleep(Poll);
    }
    Box.Found = true;
    Box.Owner = GetWindow(Found, GW_OWNER);
    char Class[64];
    GetClassNameA(Found, Class, sizeof Class);
    Box.ClassName = Class;
    Box.Caption = WindowText(Found);
    HWND Text = GetDlgItem(Found, DialogBoxTextId);
    Box.Text = WindowText(Text);
    wchar_t Wide[1024];
    Box.WideText.assign(Wide, static_cast<std::size_t>(GetWindowTextW(Text, Wide, 1024)));
    Box.TextStyle = static_cast<DWORD>(GetWindowLongW(Text, GWL_STYLE));
    GetWindowRect(Text, &Box.TextRect);
    Box.Style = static_cast<DWORD>(GetWindowLongW(Found, GWL_STYLE));
    Box.ExStyle = static_cast<DWORD>(GetWindowLongW(Found, GWL_EXSTYLE));
    GetWindowRect(Found, &Box.Box);
    Box.HasIcon = GetDlgItem(Found, DialogBoxIconId) != nullptr;
    // Ids are read consecutively from DialogBoxFirstButton until GetDlgItem finds none. The three
    // button vectors stay index-aligned.
    for (int Id = DialogBoxFirstButton; HWND Button = GetDlgItem(Found, Id); ++Id) {
        Box.Buttons.push_back(WindowText(Button));
        RECT Place{};
        GetWindowRect(Button, &Place);
        Box.ButtonRects.push_back(Place);
        DWORD Style = static_cast<DWORD>(GetWindowLongW(Button, GWL_STYLE));
        Box.DefaultStyled.push_back((Style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    }
    LRESULT Default = SendMessageW(Found, DM_GETDEFID, 0, 0);
    // Without DC_HASDEFID in the high word, DefaultId keeps 0.
    if (HIWORD(Default) == DC_HASDEFID)
        Box.DefaultId = LOWORD(Default);
    Box.FocusId = GetDlgCtrlID(Focus);

    // Posted as the keyboard would post them, to the control with the focus.
    switch (Answer) {
    case TBoxAnswer::Enter:
        PostMessageW(Focus, WM_KEYDOWN, VK_RETURN, 1);
        break;
    case TBoxAnswer::Escape:
        PostMessageW(Focus, WM_KEYDOWN, VK_ESCAPE, 1);
        break;
    case TBoxAnswer::LetterN:
        PostMessageW(Focus, WM_CHAR, 'n', 1);
        break;
    case TBoxAnswer::CloseBox:
        // The Close box goes to the box itself, not to the focused control.
        PostMessageW(Found, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}
