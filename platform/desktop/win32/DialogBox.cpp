// The message box from a dialog template built in memory. The template gives
// the controls and the font; their places and the box's size are worked out
// when the dialog starts (WM_INITDIALOG), in pixels, from the text as the
// dialog font draws it at the screen's dots per inch.
#include "platform/desktop/win32/DialogBox.h"

#include "platform/system/win32/SystemError.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>

namespace {

// The dialog font, which the dialog manager makes at the screen's dots per
// inch; "MS Shell Dlg" names the system's dialog face.
constexpr WORD FontPoints = 8;
constexpr std::u16string_view FontFace = u"MS Shell Dlg";

// The layout, in pixels at 96 dots per inch, scaled by the screen's.
constexpr int Margin = 12;        // around the contents
constexpr int IconGap = 12;       // between the icon and the text
constexpr int ButtonsGap = 16;    // between the text and the buttons
constexpr int ButtonWidth = 75;   // at least
constexpr int ButtonHeight = 23;  // at least
constexpr int ButtonPadding = 10; // each side of a button's caption
constexpr int ButtonSpacing = 6;  // between two buttons
constexpr int DesignDpi = 96;

// The predefined control classes, as a template names them.
constexpr WORD ButtonClass = 0x0080;
constexpr WORD StaticClass = 0x0082;

// A dialog template, written word by word as the system reads it: the
// header, then each control's entry on a 32-bit boundary.
class TTemplate {
public:
    void Header(DWORD Style, DWORD ExStyle, WORD Controls, std::u16string_view Caption) {
        DWord(Style);
        DWord(ExStyle);
        Words.push_back(Controls);
        Place();
        Words.push_back(0); // no menu
        Words.push_back(0); // the dialog class
        Text(Caption);
        Words.push_back(FontPoints); // DS_SETFONT
        Text(FontFace);
    }
    void Control(DWORD Style, WORD Id, WORD Class, std::u16string_view Title) {
        if (Words.size() % 2 != 0)
            Words.push_back(0);
        DWord(Style);
        DWord(0); // no extended style
        Place();
        Words.push_back(Id);
        Words.push_back(0xFFFF); // a predefined class by its number
        Words.push_back(Class);
        Text(Title);
        Words.push_back(0); // no creation data
    }
    // The template on a 32-bit boundary, as DialogBoxIndirectParamW wants it.
    std::vector<DWORD> Aligned() const {
        std::vector<DWORD> Buffer((Words.size() + 1) / 2, 0);
        std::memcpy(Buffer.data(), Words.data(), Words.size() * sizeof(WORD));
        return Buffer;
    }

private:
    void DWord(DWORD Value) {
        Words.push_back(LOWORD(Value));
        Words.push_back(HIWORD(Value));
    }
    // x, y, cx, cy: set when the dialog starts.
    void Place() { Words.insert(Words.end(), 4, 0); }
    void Text(std::u16string_view Value) {
        Words.insert(Words.end(), Value.begin(), Value.end());
        Words.push_back(0);
    }

    std::vector<WORD> Words;
};

std::wstring Wide(const std::string& Ansi) {
    std::u16string Text = AnsiToUtf16(Ansi);
    return std::wstring(Text.begin(), Text.end());
}

struct TBoxState {
    explicit TBoxState(const TDialogBoxContent& AContent) : Content(AContent) {}
    const TDialogBoxContent& Content;
    bool Answered = false;
    std::size_t Chosen = 0;
    std::exception_ptr Error;
};

struct TSize {
    int Width, Height;
};

// The size of Text drawn in the font of Window with Format; Width bounds a
// text that wraps.
TSize TextSize(HWND Window, const std::wstring& Text, UINT Format, int Width) {
    HDC Dc = GetDC(Window);
    if (Dc == nullptr)
        RaiseLastOSError("The message box cannot be measured");
    auto Font = reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0));
    HGDIOBJ Old = SelectObject(Dc, Font);
    RECT Bounds = {0, 0, Width, 0};
    DrawTextW(Dc, Text.c_str(), static_cast<int>(Text.size()), &Bounds, Format | DT_CALCRECT);
    SelectObject(Dc, Old);
    ReleaseDC(Window, Dc);
    return {static_cast<int>(Bounds.right - Bounds.left),
            static_cast<int>(Bounds.bottom - Bounds.top)};
}

// The width that the caption's text takes in the caption font, with the
// Close box beside it.
int CaptionWidth(HWND Box, const std::wstring& Caption) {
    NONCLIENTMETRICSW Metrics{};
    Metrics.cbSize = sizeof Metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0))
        return 0;
    HFONT Font = CreateFontIndirectW(&Metrics.lfCaptionFont);
    HDC Dc = GetDC(Box);
    HGDIOBJ Old = SelectObject(Dc, Font);
    RECT Bounds = {0, 0, 0, 0};
    DrawTextW(Dc, Caption.c_str(), static_cast<int>(Caption.size()), &Bounds,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(Dc, Old);
    ReleaseDC(Box, Dc);
    DeleteObject(Font);
    return static_cast<int>(Bounds.right - Bounds.left) + 2 * GetSystemMetrics(SM_CXSIZE);
}

// The work area of the owner's screen, or of the primary one.
RECT WorkArea(HWND Owner) {
    HMONITOR Monitor = Owner != nullptr ? MonitorFromWindow(Owner, MONITOR_DEFAULTTOPRIMARY)
                                        : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO Info{};
    Info.cbSize = sizeof Info;
    if (Monitor != nullptr && GetMonitorInfoW(Monitor, &Info))
        return Info.rcWork;
    RECT Area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &Area, 0);
    return Area;
}

void Move(HWND Control, int Left, int Top, int Width, int Height) {
    SetWindowPos(Control, nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sets the icon, places the controls, sizes the box to them and centres it.
void LayOut(HWND Box, const TDialogBoxContent& Content) {
    HDC Dc = GetDC(Box);
    int Dpi = Dc != nullptr ? GetDeviceCaps(Dc, LOGPIXELSX) : DesignDpi;
    if (Dc != nullptr)
        ReleaseDC(Box, Dc);
    auto Scaled = [Dpi](int Pixels) { return MulDiv(Pixels, Dpi, DesignDpi); };
    HWND Owner = GetWindow(Box, GW_OWNER);
    RECT Work = WorkArea(Owner);

    TSize Icon = {0, 0};
    if (Content.Icon != TDialogBoxIcon::None) {
        HICON Image =
            LoadIconA(nullptr, Content.Icon == TDialogBoxIcon::Question ? IDI_QUESTION : IDI_ERROR);
        SendDlgItemMessageW(Box, DialogBoxIconId, STM_SETICON, reinterpret_cast<WPARAM>(Image), 0);
        Icon = {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    }
    const UINT TextFormat = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    TSize Text = TextSize(Box, Wide(Content.Text), TextFormat, (Work.right - Work.left) / 2);

    int Width = Content.Buttons.empty() ? 0 : Scaled(ButtonWidth);
    int Height = Scaled(ButtonHeight);
    for (const TDialogBoxButton& Button : Content.Buttons) {
        TSize Caption = TextSize(Box, Wide(Button.Caption), DT_SINGLELINE, 0);
        Width = std::max(Width, Caption.Width + 2 * Scaled(ButtonPadding));
        Height = std::max(Height, Caption.Height + Scaled(ButtonPadding));
    }
    int Count = static_cast<int>(Content.Buttons.size());
    int Row = Count * Width + (Count - 1) * Scaled(ButtonSpacing);

    int TextLeft = Scaled(Margin) + (Icon.Width > 0 ? Icon.Width + Scaled(IconGap) : 0);
    int Top = Scaled(Margin);
    int Contents = std::max(Icon.Height, Text.Height);
    int ClientWidth = std::max({TextLeft + Text.Width + Scaled(Margin), Row + 2 * Scaled(Margin),
                                CaptionWidth(Box, Wide(Content.Caption))});
    int ButtonsTop = Top + Contents + Scaled(ButtonsGap);
    int ClientHeight = ButtonsTop + Height + Scaled(Margin);

    if (Icon.Width > 0)
        Move(GetDlgItem(Box, DialogBoxIconId), Scaled(Margin), Top, Icon.Width, Icon.Height);
    // A text lower than the icon stands level with its middle.
    Move(GetDlgItem(Box, DialogBoxTextId), TextLeft, Top + (Contents - Text.Height) / 2, Text.Width,
         Text.Height);
    int Left = (ClientWidth - Row) / 2;
    for (int Index = 0; Index < Count; ++Index)
        Move(GetDlgItem(Box, DialogBoxFirstButton + Index),
             Left + Index * (Width + Scaled(ButtonSpacing)), ButtonsTop, Width, Height);

    RECT Frame = {0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&Frame, static_cast<DWORD>(GetWindowLongW(Box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(Box, GWL_EXSTYLE)));
    int BoxWidth = Frame.right - Frame.left;
    int BoxHeight = Frame.bottom - Frame.top;
    SetWindowPos(Box, nullptr, Work.left + (Work.right - Work.left - BoxWidth) / 2,
                 Work.top + (Work.bottom - Work.top - BoxHeight) / 2, BoxWidth, BoxHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Answer(HWND Box, TBoxState& State, std::size_t Button) {
    State.Answered = true;
    State.Chosen = Button;
    EndDialog(Box, IDOK);
}

// Handles one message; may raise.
INT_PTR HandleMessage(HWND Box, UINT Message, WPARAM WParam, TBoxState& State) {
    const TDialogBoxContent& Content = State.Content;
    switch (Message) {
    case WM_INITDIALOG: {
        LayOut(Box, Content);
        HWND Default =
            GetDlgItem(Box, DialogBoxFirstButton + static_cast<int>(Content.DefaultButton));
        SendMessageW(Box, DM_SETDEFID, DialogBoxFirstButton + Content.DefaultButton, 0);
        SendMessageW(Box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Default), TRUE);
        return FALSE; // the focus is set
    }
    case WM_COMMAND: {
        int Id = LOWORD(WParam);
        if (Id == IDCANCEL) // Esc, and the Close box through WM_CLOSE
            Answer(Box, State, Content.CancelButton);
        else if (HIWORD(WParam) == BN_CLICKED && Id >= DialogBoxFirstButton &&
                 Id < DialogBoxFirstButton + static_cast<int>(Content.Buttons.size()))
            Answer(Box, State, static_cast<std::size_t>(Id - DialogBoxFirstButton));
        else
            return FALSE;
        return TRUE;
    }
    case WM_CLOSE:
        Answer(Box, State, Content.CancelButton);
        return TRUE;
    default:
        return FALSE;
    }
}

// The box's procedure. No exception leaves it: what one raises is kept and
// the box ended, and ShowDialogBox raises it again outside the system's
// frames.
INT_PTR CALLBACK BoxProcedure(HWND Box, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_INITDIALOG)
        SetWindowLongPtrW(Box, DWLP_USER, LParam);
    auto* State = reinterpret_cast<TBoxState*>(GetWindowLongPtrW(Box, DWLP_USER));
    if (State == nullptr)
        return FALSE;
    try {
        return HandleMessage(Box, Message, WParam, *State);
    } catch (...) {
        State->Error = std::current_exception();
        EndDialog(Box, IDABORT);
        return TRUE;
    }
}

} // namespace

int ShowDialogBox(HWND Owner, const TDialogBoxContent& Content) {
    if (Content.Buttons.empty() || Content.DefaultButton >= Content.Buttons.size() ||
        Content.CancelButton >= Content.Buttons.size())
        throw EOSError("The message box cannot be made", ERROR_INVALID_PARAMETER);
    // Above a stay-on-top owner, as the system would stack it.
    DWORD ExStyle = 0;
    if (Owner != nullptr && (GetWindowLongW(Owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0)
        ExStyle |= WS_EX_TOPMOST;
    bool HasIcon = Content.Icon != TDialogBoxIcon::None;
    TTemplate Template;
    Template.Header(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, ExStyle,
                    static_cast<WORD>(Content.Buttons.size() + (HasIcon ? 2 : 1)),
                    AnsiToUtf16(Content.Caption));
    if (HasIcon)
        Template.Control(WS_CHILD | WS_VISIBLE | SS_ICON, DialogBoxIconId, StaticClass, u"");
    Template.Control(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, DialogBoxTextId, StaticClass,
                     AnsiToUtf16(Content.Text));
    for (std::size_t Index = 0; Index < Content.Buttons.size(); ++Index) {
        DWORD Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                      (Index == Content.DefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                      (Index == 0 ? WS_GROUP : 0);
        Template.Control(Style, static_cast<WORD>(DialogBoxFirstButton + Index), ButtonClass,
                         AnsiToUtf16(Content.Buttons[Index].Caption));
    }
    std::vector<DWORD> Buffer = Template.Aligned();

    TBoxState State(Content);
    SetLastError(ERROR_SUCCESS);
    INT_PTR Ended = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                            reinterpret_cast<LPCDLGTEMPLATEW>(Buffer.data()), Owner,
                                            BoxProcedure, reinterpret_cast<LPARAM>(&State));
    if (State.Error)
        std::rethrow_exception(State.Error);
    if (!State.Answered) {
        // Not made; or ended from outside (a WM_QUIT), which counts as the
        // cancel button.
        DWORD Error = GetLastError();
        if (Ended <= 0 && Error != ERROR_SUCCESS)
            throw EOSError("The message box cannot be made", Error);
        return Content.Buttons[Content.CancelButton].Result;
    }
    return Content.Buttons[State.Chosen].Result;
}
