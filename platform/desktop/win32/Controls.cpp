// The controls over user32's own window classes: a push button, and an edit
// (borderless and read-only where the design says so).
#include "platform/desktop/Controls.h"

#include "platform/desktop/win32/NativeWindow.h"
#include "platform/desktop/win32/Scaling.h"
#include "platform/system/win32/SystemError.h"

#include <memory>

namespace {

// Makes a child window of Class on Holder's window, which the returned
// native window holds, with the control itself in its user data so that
// the holder's window procedure finds it.
TNativeWindow* MakeChild(TWinControl* Holder, TWinControl* Control, const char* Class,
                         DWORD Style) {
    auto Native = std::make_unique<TNativeWindow>();
    HWND Parent = Holder->GetControlWidget()->Handle;
    // The control's identifier is its place among the holder's controls,
    // from 1: the dialog manager names the default button by it.
    auto Id = static_cast<INT_PTR>(Holder->GetControls().size() + 1);
    Native->Handle =
        CreateWindowExA(0, Class, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | Style, 0, 0, 0, 0,
                        Parent, reinterpret_cast<HMENU>(Id), GetModuleHandleA(nullptr), nullptr);
    if (!Native->Handle)
        RaiseLastOSError(std::string("The control (") + Class + ") cannot be made");
    SetWindowLongPtrA(Native->Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Control));
    return Native.release();
}

void ApplyGeometry(HWND Window, const TControlDesign& Design, int Dpi) {
    MoveWindow(Window, Scaled(Design.Left, Dpi), Scaled(Design.Top, Dpi), Scaled(Design.Width, Dpi),
               Scaled(Design.Height, Dpi), FALSE);
}

void ApplyOwnFont(TNativeWindow* Native, const TControlDesign& Design, int Dpi) {
    if (Design.ParentFont)
        return;
    HFONT Font = CreateDesignFont(Design.Font, Dpi);
    SendMessageA(Native->Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    if (Native->Font)
        DeleteObject(Native->Font);
    Native->Font = Font;
}

std::string WindowText(HWND Window) {
    int Length = GetWindowTextLengthA(Window);
    std::string Text(static_cast<size_t>(Length) + 1, '\0');
    Text.resize(static_cast<size_t>(GetWindowTextA(Window, Text.data(), Length + 1)));
    return Text;
}

} // namespace

void TWinControl::ChainTabs() {
    // The dialog manager's Tab follows the windows' order among their
    // siblings; a control's hidden label stays just before it.
    HWND Previous = HWND_TOP;
    for (const auto& Control : Controls) {
        const TNativeWindow* Native = Control->GetControlWidget();
        for (HWND Window : {Native->NameLabel, Native->Handle}) {
            if (!Window)
                continue;
            SetWindowPos(Window, Previous, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            Previous = Window;
        }
    }
}

TButton::TButton(TWinControl* AOwner)
    : Owner(AOwner), Widget(MakeChild(AOwner, this, "BUTTON", BS_PUSHBUTTON)) {
    Owner->AddControl(this);
}

TButton::~TButton() {
    delete Widget;
}

void TButton::ApplyDesign(const TControlDesign& Design) {
    int Dpi = ScreenDpi();
    ApplyGeometry(Widget->Handle, Design, Dpi);
    SetCaption(Design.Text);
    TabOrder = Design.TabOrder;
    SendMessageA(Widget->Handle, BM_SETSTYLE, Design.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                 FALSE);
    if (Design.Default)
        Owner->SetDefaultButton(this);
    ApplyOwnFont(Widget, Design, Dpi);
}

std::string TButton::GetCaption() const {
    return WindowText(Widget->Handle);
}

void TButton::SetCaption(const std::string& Value) {
    SetWindowTextA(Widget->Handle, Value.c_str());
}

bool TButton::GetDefault() const {
    return (GetWindowLongA(Widget->Handle, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

TNativeWindow* TButton::GetControlWidget() const {
    return Widget;
}

TEdit::TEdit(TWinControl* AOwner) : Widget(MakeChild(AOwner, this, "EDIT", ES_AUTOHSCROLL)) {
    AOwner->AddControl(this);
}

TEdit::~TEdit() {
    delete Widget;
}

void TEdit::ApplyDesign(const TControlDesign& Design) {
    int Dpi = ScreenDpi();
    HWND Window = Widget->Handle;
    LONG_PTR ExStyle = GetWindowLongPtrA(Window, GWL_EXSTYLE);
    if (Design.BorderStyle == bsNone)
        ExStyle &= ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE);
    else
        ExStyle |= WS_EX_CLIENTEDGE;
    SetWindowLongPtrA(Window, GWL_EXSTYLE, ExStyle);
    SendMessageA(Window, EM_SETREADONLY, Design.ReadOnly ? TRUE : FALSE, 0);
    ApplyGeometry(Window, Design, Dpi);
    SetWindowPos(Window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    TabOrder = Design.TabOrder;
    ApplyOwnFont(Widget, Design, Dpi);
    SetText(Design.Text);
}

TNativeEdit* TEdit::GetWidget() const {
    return Widget;
}

TNativeWindow* TEdit::GetControlWidget() const {
    return Widget;
}

void TEdit::SetLabelledBy(TEdit* Label) {
    // Screen readers name an edit by the static text just before it in the
    // tab order: a hidden one holds the label's text (its final colon is
    // what marks it a label, and is not read).
    if (!Widget->NameLabel) {
        Widget->NameLabel =
            CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 0, 0, GetParent(Widget->Handle),
                            nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!Widget->NameLabel)
            RaiseLastOSError("The edit's label cannot be made");
    }
    SetWindowTextA(Widget->NameLabel, Label->GetText().c_str());
}

std::string TEdit::GetText() const {
    return WindowText(Widget->Handle);
}

void TEdit::SetText(const std::string& Value) {
    SetWindowTextA(Widget->Handle, Value.c_str());
    // Show the text from its start, as a label would.
    SendMessageA(Widget->Handle, EM_SETSEL, 0, 0);
}
