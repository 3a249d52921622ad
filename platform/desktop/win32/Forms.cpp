// The forms and the application object over user32: a form is a top-level
// window of the backend's own class, owned by a hidden window that carries
// the application's title, as the taskbar shows it; the message loop hands
// keys to the dialog manager (IsDialogMessage), which moves Tab through the
// controls and has Enter press the default button.
#include "platform/desktop/Forms.h"

#include "platform/desktop/win32/NativeWindow.h"
#include "platform/desktop/win32/Scaling.h"
#include "platform/system/win32/SystemError.h"

#include <memory>

namespace {

const char FormClass[] = "FLProtocolForm";
const char OwnerClass[] = "FLProtocolApplication";

// The hidden window that owns every form: an owned window has no taskbar
// button of its own, so the owner's, titled with the application's title,
// stands for the program. Made by TApplication::Initialize.
HWND Owner = nullptr;

// What escaped a message's handling goes where an event handler's goes
// (HandOnCaught) and never crosses the window procedure back into user32,
// whose frames the 32-bit build's unwinder cannot pass. What the error box
// itself raises is written where a debugger sees it.
void HandOnInProcedure() noexcept {
    try {
        HandOnCaught();
    } catch (...) {
        OutputDebugStringA("flprotocol: the error box could not be shown\n");
    }
}

TForm* FormOf(HWND Window) {
    return reinterpret_cast<TForm*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
}

TWinControl* ControlOf(HWND Window) {
    return Window ? reinterpret_cast<TWinControl*>(GetWindowLongPtrA(Window, GWLP_USERDATA))
                  : nullptr;
}

bool IsFormWindow(HWND Window) {
    char Class[sizeof FormClass + 1] = "";
    return GetClassNameA(Window, Class, sizeof Class) > 0 && std::string(Class) == FormClass;
}

bool IsEditWindow(HWND Window) {
    char Class[8] = "";
    return GetClassNameA(Window, Class, sizeof Class) > 0 && lstrcmpiA(Class, "EDIT") == 0;
}

// A form's messages; true when handled, with the message's result.
bool FormMessage(TForm& Form, HWND Window, UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
    TNativeWindow& Native = *Form.GetWidget();
    switch (Message) {
    case WM_COMMAND:
        if (HIWORD(W) == BN_CLICKED) {
            HWND From = L ? reinterpret_cast<HWND>(L) : GetDlgItem(Window, LOWORD(W));
            if (auto* Button = dynamic_cast<TButton*>(ControlOf(From)))
                Button->Click();
            Result = 0;
            return true;
        }
        return false;
    case DM_GETDEFID:
        // The dialog manager asks which button Enter presses.
        if (TButton* Default = Form.GetDefaultButton()) {
            Result = MAKELRESULT(GetDlgCtrlID(Default->GetWidget()->Handle), DC_HASDEFID);
            return true;
        }
        return false;
    case DM_SETDEFID:
        // The dialog manager names the default button again as the focus
        // leaves a button; a dialog's own procedure gives it the default's
        // look and takes it from the one before, and so does a form.
        if (auto* Button =
                dynamic_cast<TButton*>(ControlOf(GetDlgItem(Window, static_cast<int>(W))))) {
            TButton* Before = Form.GetDefaultButton();
            if (Before && Before != Button)
                SendMessageA(Before->GetWidget()->Handle, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            SendMessageA(Button->GetWidget()->Handle, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            Form.SetDefaultButton(Button);
            Result = TRUE;
            return true;
        }
        return false;
    case WM_CTLCOLORSTATIC:
        // A read-only edit is painted as a static text, in the dialog's face,
        // unless its holder says otherwise: it keeps the edit's own colour.
        if (IsEditWindow(reinterpret_cast<HWND>(L))) {
            auto Dc = reinterpret_cast<HDC>(W);
            SetTextColor(Dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(Dc, GetSysColor(COLOR_WINDOW));
            Result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            return true;
        }
        return false;
    case WM_ERASEBKGND: {
        RECT Client;
        GetClientRect(Window, &Client);
        FillRect(reinterpret_cast<HDC>(W), &Client, GetSysColorBrush(Native.Color));
        Result = 1;
        return true;
    }
    case WM_ACTIVATE:
        // Not a dialog: the focus is kept and given back by hand, so that
        // Enter reaches the form again once a box it owned has closed.
        if (LOWORD(W) == WA_INACTIVE) {
            HWND Focus = GetFocus();
            if (Focus && IsChild(Window, Focus))
                Native.LastFocus = Focus;
        } else if (Native.LastFocus && IsWindow(Native.LastFocus) && !IsChild(Window, GetFocus())) {
            SetFocus(Native.LastFocus);
            Result = 0;
            return true;
        }
        return false;
    case WM_GETFONT:
        // The form's own font, which a box or a control built later may ask for.
        Result = reinterpret_cast<LRESULT>(Native.Font);
        return true;
    case WM_CLOSE:
        ShowWindow(Window, SW_HIDE);
        if (Application->GetMainForm() == &Form)
            Application->Terminate();
        Result = 0;
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    try {
        if (Message == WM_NCCREATE) {
            auto* Create = reinterpret_cast<CREATESTRUCTA*>(L);
            SetWindowLongPtrA(Window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(Create->lpCreateParams));
        }
        if (TForm* Form = FormOf(Window)) {
            LRESULT Result = 0;
            if (FormMessage(*Form, Window, Message, W, L, Result))
                return Result;
        }
    } catch (...) {
        HandOnInProcedure();
        return 0;
    }
    return DefWindowProcA(Window, Message, W, L);
}

// The owner stands for the program in the taskbar: activated from there, it
// hands the activation to the form shown; closed from there, it closes the
// main form.
LRESULT CALLBACK OwnerProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    try {
        TForm* Shown = Application ? Application->GetBoxOwner() : nullptr;
        if (Message == WM_SETFOCUS && Shown) {
            SetActiveWindow(Shown->GetWidget()->Handle);
            return 0;
        }
        if (Message == WM_CLOSE && Application && Application->GetMainForm()) {
            Application->GetMainForm()->Close();
            return 0;
        }
    } catch (...) {
        HandOnInProcedure();
        return 0;
    }
    return DefWindowProcA(Window, Message, W, L);
}

void RegisterClasses() {
    WNDCLASSEXA Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = FormProc;
    Class.hInstance = GetModuleHandleA(nullptr);
    Class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    Class.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    Class.lpszClassName = FormClass;
    if (!RegisterClassExA(&Class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        RaiseLastOSError("The form's window class cannot be registered");
    Class.lpfnWndProc = OwnerProc;
    Class.lpszClassName = OwnerClass;
    if (!RegisterClassExA(&Class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        RaiseLastOSError("The application's window class cannot be registered");
}

RECT WorkArea() {
    RECT Area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &Area, 0);
    return Area;
}

} // namespace

TForm::TForm() {
    Application->Initialize();
    auto Native = std::make_unique<TNativeWindow>();
    Native->Handle = CreateWindowExA(0, FormClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Owner, nullptr,
                                     GetModuleHandleA(nullptr), this);
    if (!Native->Handle)
        RaiseLastOSError("The form's window cannot be made");
    Widget = Native.release();
}

TForm::~TForm() {
    // The controls go first, while the window they were built on still exists.
    DestroyControls();
    delete Widget;
}

TNativeWindow* TForm::GetWidget() const {
    return Widget;
}

TNativeWindow* TForm::GetControlWidget() const {
    return Widget;
}

void TForm::ApplyDesign(const TFormDesign& Design) {
    HWND Window = Widget->Handle;
    SetWindowTextA(Window, Design.Caption.c_str());
    DWORD Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    DWORD ExStyle = WS_EX_CONTROLPARENT;
    if (Design.BorderStyle == bsDialog) {
        // A caption with the system menu, a dialog's frame, no sizing and no
        // minimise or maximise box; the menu offers Move and Close.
        Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
        ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
    }
    SetWindowLongPtrA(Window, GWL_STYLE, static_cast<LONG_PTR>(Style));
    SetWindowLongPtrA(Window, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyle));
    if (Design.BorderStyle == bsDialog)
        if (HMENU Menu = GetSystemMenu(Window, FALSE))
            for (UINT Command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
                DeleteMenu(Menu, Command, MF_BYCOMMAND);
    int Dpi = ScreenDpi();
    RECT Frame{0, 0, Scaled(Design.ClientWidth, Dpi), Scaled(Design.ClientHeight, Dpi)};
    AdjustWindowRectEx(&Frame, Style, FALSE, ExStyle);
    HWND Above = Design.FormStyle == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST;
    SetWindowPos(Window, Above, Scaled(Design.Left, Dpi), Scaled(Design.Top, Dpi),
                 Frame.right - Frame.left, Frame.bottom - Frame.top,
                 SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Position = Design.Position;
    Widget->Color = Design.Color == clBtnFace ? COLOR_BTNFACE : COLOR_WINDOW;
    Font = Design.Font;
}

std::string TForm::GetCaption() const {
    int Length = GetWindowTextLengthA(Widget->Handle);
    std::string Text(static_cast<size_t>(Length) + 1, '\0');
    Text.resize(static_cast<size_t>(GetWindowTextA(Widget->Handle, Text.data(), Length + 1)));
    return Text;
}

void TForm::ApplyOwnFont() {
    if (Font.Name.empty())
        return;
    HFONT Made = CreateDesignFont(Font, ScreenDpi());
    SendMessageA(Widget->Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Made), FALSE);
    if (Widget->Font)
        DeleteObject(Widget->Font);
    Widget->Font = Made;
}

void TForm::Show() {
    HWND Window = Widget->Handle;
    if (Position == poScreenCenter) {
        RECT Area = WorkArea();
        RECT Frame;
        GetWindowRect(Window, &Frame);
        int Width = Frame.right - Frame.left;
        int Height = Frame.bottom - Frame.top;
        SetWindowPos(Window, nullptr, Area.left + (Area.right - Area.left - Width) / 2,
                     Area.top + (Area.bottom - Area.top - Height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The taskbar's button is the owner's, under the application's title.
    if (Owner) {
        SetWindowTextA(Owner, Application->GetTitle().c_str());
        ShowWindow(Owner, SW_SHOWNOACTIVATE);
    }
    ShowWindow(Window, SW_SHOW);
    SetForegroundWindow(Window);
    if (!GetControls().empty()) {
        Widget->LastFocus = GetControls().front()->GetControlWidget()->Handle;
        SetFocus(Widget->LastFocus);
    }
    UpdateWindow(Window);
}

void TForm::Close() {
    SendMessageA(Widget->Handle, WM_CLOSE, 0, 0);
}

bool TForm::GetVisible() const {
    return IsWindowVisible(Widget->Handle) != FALSE;
}

struct TApplication::TNativeState {
    HWND Owner = nullptr;
};

void TApplication::TNativeStateDeleter::operator()(TNativeState* State) const {
    if (State->Owner)
        DestroyWindow(State->Owner);
    if (Owner == State->Owner)
        Owner = nullptr;
    delete State;
}

void TApplication::Initialize() {
    if (Native)
        return;
    RegisterClasses();
    // As wide and high as nothing, in the middle of the work area, where
    // the system places what it opens from the taskbar's button. A bare
    // popup: Wine gives a window manager no frame to draw around it.
    RECT Area = WorkArea();
    HWND Made = CreateWindowExA(0, OwnerClass, Title.c_str(), WS_POPUP,
                                (Area.left + Area.right) / 2, (Area.top + Area.bottom) / 2, 0, 0,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!Made)
        RaiseLastOSError("The application's window cannot be made");
    Native.reset(new TNativeState{Made});
    Owner = Made;
}

namespace {

// The dialog's rule for the default button's look: while the focus is on
// another push button, that one looks the default (the dialog manager gives
// it the look); anywhere else the default button does. The dialog manager
// takes the look from a button that the focus leaves, and a dialog's own
// procedure gives it back to the default; a form, which has none, does it
// here.
void KeepDefaultLook(HWND Top) {
    TForm* Form = FormOf(Top);
    TButton* Default = Form ? Form->GetDefaultButton() : nullptr;
    if (!Default)
        return;
    HWND Focus = GetFocus();
    if (Focus && IsChild(Top, Focus) &&
        (SendMessageA(Focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        return;
    HWND Button = Default->GetWidget()->Handle;
    if ((GetWindowLongA(Button, GWL_STYLE) & BS_TYPEMASK) != BS_DEFPUSHBUTTON)
        SendMessageA(Button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

} // namespace

void TApplication::RunLoop() {
    MSG Message;
    while (GetMessageA(&Message, nullptr, 0, 0) > 0) {
        // Keys for a form go through the dialog manager: Tab, Enter.
        HWND Top = Message.hwnd ? GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
        if (Top && IsFormWindow(Top) && IsDialogMessageA(Top, &Message)) {
            KeepDefaultLook(Top);
            continue;
        }
        TranslateMessage(&Message);
        DispatchMessageA(&Message);
    }
}

void TApplication::QuitLoop() {
    PostQuitMessage(0);
}
