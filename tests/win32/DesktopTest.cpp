// The desktop layer's Win32 backend under Wine, on a real display: the
// protocol switch window's design on the screen's dots per inch, the
// dialog manager's keys in the application's own message loop, and an
// exception raised by a handler reaching the error box while the loop goes
// on. The boxes are answered by a thread that waits for them and presses
// their keys, as a person would.
#include "platform/desktop/Busy.h"
#include "platform/desktop/Forms.h"
#include "platform/desktop/TopLevel.h"
#include "platform/desktop/win32/NativeWindow.h"
#include "platform/desktop/win32/Scaling.h"
#include "platform/registry/Registry.h"
#include "platform/system/ProjectInfo.h"
#include "ui/Unit1Design.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A form with the protocol switch window's design and controls, without its
// host: what the backend makes of the design alone.
class TDesignedForm : public TForm {
public:
    TDesignedForm() : Button1(new TButton(this)), Edit1(new TEdit(this)), Edit2(new TEdit(this)) {
        const TFormChangeProtocolDesign& Design = FormChangeProtocolDesign;
        ApplyDesign(Design.Form);
        Button1->ApplyDesign(Design.Button1);
        Edit1->ApplyDesign(Design.Edit1);
        Edit2->ApplyDesign(Design.Edit2);
        Edit2->SetLabelledBy(Edit1);
        Button1->SetOnClick([this](TObject*) { OnClick(); });
    }
    TButton* Button1;
    TEdit* Edit1;
    TEdit* Edit2;
    std::function<void()> OnClick = [] {};
};

HWND HandleOf(const TWinControl* Control) {
    return Control->GetControlWidget()->Handle;
}

std::string TextOf(HWND Window) {
    char Text[512] = "";
    GetWindowTextA(Window, Text, sizeof Text);
    return Text;
}

std::string ClassOf(HWND Window) {
    char Class[64] = "";
    GetClassNameA(Window, Class, sizeof Class);
    return Class;
}

// A control's place in its form's client area.
RECT PlaceOf(HWND Control) {
    RECT Place;
    GetWindowRect(Control, &Place);
    MapWindowPoints(HWND_DESKTOP, GetParent(Control), reinterpret_cast<POINT*>(&Place), 2);
    return Place;
}

LOGFONTA FontOf(HWND Window) {
    LOGFONTA Font{};
    auto Handle = reinterpret_cast<HFONT>(SendMessageA(Window, WM_GETFONT, 0, 0));
    EXPECT_NE(Handle, nullptr) << TextOf(Window);
    if (Handle)
        GetObjectA(Handle, sizeof Font, &Font);
    return Font;
}

// The screen's resolution that the run was set up with (FLP_SCREEN_DPI),
// 96 unless the script changed Wine's setting.
int ExpectedDpi() {
    const char* Set = std::getenv("FLP_SCREEN_DPI");
    return Set && *Set ? std::atoi(Set) : DesignDpi;
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        Application->SetTitle(ProgramTitle);
        Application->ResetForTest();
        Application->CreateForm(Form);
    }
    void TearDown() override { Application->ResetForTest(); }

    // Posts the key to the window that has the focus, as the keyboard would.
    static void Press(WORD Key) {
        HWND Focus = GetFocus();
        PostMessageA(Focus, WM_KEYDOWN, Key, 1);
        PostMessageA(Focus, WM_KEYUP, Key, 0xC0000001);
    }

    TDesignedForm* Form = nullptr;
};

TEST_F(Desktop, ScalingRoundsAsTheSystemDoes) {
    struct TCase {
        int Pixels, Dpi, Scaled;
    };
    for (const TCase& Case : std::vector<TCase>{{246, 96, 246},
                                                {101, 144, 152},
                                                {125, 144, 188},
                                                {-13, 144, -20},
                                                {-11, 144, -17},
                                                {17, 120, 21},
                                                {101, 192, 202}})
        EXPECT_EQ(Scaled(Case.Pixels, Case.Dpi), Case.Scaled)
            << Case.Pixels << " at " << Case.Dpi << " dpi";
}

TEST_F(Desktop, FormAsDesignedOnThisScreen) {
    int Dpi = ScreenDpi();
    ASSERT_EQ(Dpi, ExpectedDpi()) << "the screen's resolution is not the one the run set";
    const TFormChangeProtocolDesign& Design = FormChangeProtocolDesign;
    HWND Window = HandleOf(Form);
    Form->Show();

    EXPECT_EQ(TextOf(Window), "Freshlane Protocol");
    RECT Client;
    GetClientRect(Window, &Client);
    EXPECT_EQ(Client.right, Scaled(246, Dpi));
    EXPECT_EQ(Client.bottom, Scaled(101, Dpi));

    LONG Style = GetWindowLongA(Window, GWL_STYLE);
    LONG ExStyle = GetWindowLongA(Window, GWL_EXSTYLE);
    EXPECT_TRUE(Style & WS_CAPTION);
    EXPECT_TRUE(Style & WS_SYSMENU);
    EXPECT_FALSE(Style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(ExStyle & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(ExStyle & WS_EX_TOPMOST) << "fsStayOnTop";
    HMENU Menu = GetSystemMenu(Window, FALSE);
    EXPECT_NE(GetMenuState(Menu, SC_CLOSE, MF_BYCOMMAND), 0xFFFFFFFF);
    for (UINT Gone : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
        EXPECT_EQ(GetMenuState(Menu, Gone, MF_BYCOMMAND), 0xFFFFFFFF) << Gone;

    // Centred on the work area, to a pixel of rounding.
    RECT Area, Frame;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &Area, 0);
    GetWindowRect(Window, &Frame);
    EXPECT_LE(std::abs((Frame.left - Area.left) - (Area.right - Frame.right)), 1);
    EXPECT_LE(std::abs((Frame.top - Area.top) - (Area.bottom - Frame.bottom)), 1);

    struct TControl {
        const char* Name;
        TWinControl* Control;
        const TControlDesign& Design;
        const char* Class;
    };
    for (const TControl& Case : {TControl{"Button1", Form->Button1, Design.Button1, "Button"},
                                 TControl{"Edit1", Form->Edit1, Design.Edit1, "Edit"},
                                 TControl{"Edit2", Form->Edit2, Design.Edit2, "Edit"}}) {
        HWND Control = HandleOf(Case.Control);
        RECT Place = PlaceOf(Control);
        EXPECT_EQ(Place.left, Scaled(Case.Design.Left, Dpi)) << Case.Name;
        EXPECT_EQ(Place.top, Scaled(Case.Design.Top, Dpi)) << Case.Name;
        EXPECT_EQ(Place.right - Place.left, Scaled(Case.Design.Width, Dpi)) << Case.Name;
        EXPECT_EQ(Place.bottom - Place.top, Scaled(Case.Design.Height, Dpi)) << Case.Name;
        EXPECT_EQ(lstrcmpiA(ClassOf(Control).c_str(), Case.Class), 0) << Case.Name;
        LOGFONTA Font = FontOf(Control);
        EXPECT_STREQ(Font.lfFaceName, "MS Sans Serif") << Case.Name;
        EXPECT_EQ(Font.lfHeight, Scaled(-13, Dpi)) << Case.Name;
    }
    EXPECT_EQ(FontOf(Window).lfHeight, Scaled(-11, Dpi)) << "the form's own font";

    for (TEdit* Edit : {Form->Edit1, Form->Edit2}) {
        HWND Control = HandleOf(Edit);
        EXPECT_TRUE(GetWindowLongA(Control, GWL_STYLE) & ES_READONLY);
        EXPECT_FALSE(GetWindowLongA(Control, GWL_STYLE) & WS_BORDER);
        EXPECT_FALSE(GetWindowLongA(Control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        // Painted in the edit's colour, not the dialog's face.
        HDC Dc = GetDC(Control);
        auto Brush = static_cast<HBRUSH>(reinterpret_cast<HANDLE>(
            SendMessageA(Window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(Dc),
                         reinterpret_cast<LPARAM>(Control))));
        EXPECT_EQ(Brush, GetSysColorBrush(COLOR_WINDOW));
        EXPECT_EQ(GetBkColor(Dc), GetSysColor(COLOR_WINDOW));
        ReleaseDC(Control, Dc);
    }
    EXPECT_EQ(GetWindowLongA(HandleOf(Form->Button1), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(LOWORD(SendMessageA(Window, DM_GETDEFID, 0, 0)),
              GetDlgCtrlID(HandleOf(Form->Button1)));

    // Screen readers name Edit2 by the hidden static text just before it.
    HWND Label = GetWindow(HandleOf(Form->Edit2), GW_HWNDPREV);
    EXPECT_EQ(lstrcmpiA(ClassOf(Label).c_str(), "Static"), 0);
    EXPECT_EQ(TextOf(Label), "The current protocol:");
    EXPECT_FALSE(IsWindowVisible(Label));

    // The taskbar's button is the owner's, under the application's title.
    HWND Owner = GetWindow(Window, GW_OWNER);
    ASSERT_NE(Owner, nullptr);
    EXPECT_EQ(TextOf(Owner), ProgramTitle);
    EXPECT_EQ(GetWindow(Owner, GW_OWNER), nullptr);
}

// Tab from the focused button moves through the controls in tab order, and
// Enter then presses the default button wherever the focus is, which keeps
// its look (BS_DEFPUSHBUTTON) as a dialog's does: the click records the
// control that had the focus and the button's style, and ends the loop.
TEST_F(Desktop, TabMovesInTabOrderAndEnterPressesTheDefaultButton) {
    struct TCase {
        int Tabs;
        int Expected; // 0 Button1, 1 Edit1, 2 Edit2
    };
    for (const TCase& Case : {TCase{0, 0}, TCase{1, 1}, TCase{2, 2}, TCase{3, 0}}) {
        Application->ResetForTest();
        Application->CreateForm(Form);
        HWND Focused = nullptr;
        LONG Look = 0;
        Form->OnClick = [&] {
            Focused = GetFocus();
            Look = GetWindowLongA(HandleOf(Form->Button1), GWL_STYLE) & BS_TYPEMASK;
            Application->Terminate();
        };
        Form->Show();
        ASSERT_EQ(GetFocus(), HandleOf(Form->Button1)) << "the first control in tab order";
        // The keys wait in the queue and go through the application's loop in
        // order, as the keyboard's would.
        for (int Tab = 0; Tab < Case.Tabs; ++Tab)
            Press(VK_TAB);
        Press(VK_RETURN);
        Application->Run();
        TWinControl* Expected[] = {Form->Button1, Form->Edit1, Form->Edit2};
        EXPECT_EQ(Focused, HandleOf(Expected[Case.Expected])) << Case.Tabs << " Tab(s)";
        EXPECT_EQ(Look, BS_DEFPUSHBUTTON) << Case.Tabs << " Tab(s)";
    }
}

// While the work of a press runs, the wait cursor shows, and a key pressed
// meanwhile is dropped: it presses nothing once the work is done.
TEST_F(Desktop, InputDuringTheWorkIsDropped) {
    int Clicks = 0;
    bool Waiting = false;
    HWND Window = HandleOf(Form);
    HWND Button = HandleOf(Form->Button1);
    Form->OnClick = [&] {
        if (++Clicks > 1)
            return;
        {
            TBusyCursor Busy;
            Waiting = GetCursor() == LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
            PostMessageA(Button, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageA(Button, WM_KEYUP, VK_RETURN, 0xC0000001);
        }
        PostMessageA(Window, WM_CLOSE, 0, 0);
    };
    Form->Show();
    Press(VK_RETURN);
    Application->Run();
    EXPECT_TRUE(Waiting) << "the wait cursor during the work";
    EXPECT_EQ(Clicks, 1) << "the Enter pressed during the work pressed the button again";
}

// Waits, for ten seconds at most, for a shown dialog box captioned Caption.
HWND WaitForBox(const char* Caption) {
    for (int Look = 0; Look < 1000; ++Look) {
        HWND Box = FindWindowA("#32770", Caption);
        if (Box && IsWindowVisible(Box))
            return Box;
        Sleep(10);
    }
    return nullptr;
}

BOOL CALLBACK AddStaticText(HWND Child, LPARAM Into) {
    if (lstrcmpiA(ClassOf(Child).c_str(), "Static") == 0 && !TextOf(Child).empty())
        *reinterpret_cast<std::string*>(Into) += TextOf(Child) + "\n";
    return TRUE;
}

// The texts of the box's static controls, one a line.
std::string BoxText(HWND Box) {
    std::string Text;
    EnumChildWindows(Box, AddStaticText, reinterpret_cast<LPARAM>(&Text));
    return Text;
}

// What a thread saw of a box it waited for and answered with Enter.
struct TBoxSeen {
    bool Answered = false;
    std::string Caption, Text;
    HWND Owner = nullptr;
};

// Waits for the box captioned Caption, notes what it shows, presses Enter on
// it and waits for it to go; false when no box came or it stayed.
bool AnswerBox(const char* Caption, TBoxSeen& Seen) {
    HWND Box = WaitForBox(Caption);
    if (!Box)
        return false;
    Seen.Caption = TextOf(Box);
    Seen.Text = BoxText(Box);
    Seen.Owner = GetWindow(Box, GW_OWNER);
    PostMessageA(Box, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(Box, WM_KEYUP, VK_RETURN, 0xC0000001);
    for (int Look = 0; Look < 1000 && IsWindow(Box); ++Look)
        Sleep(10);
    Seen.Answered = !IsWindow(Box);
    return Seen.Answered;
}

// The first press raises; the error box comes, captioned with the title and
// with the message ended by a period; once it is answered with Enter, the
// window is still there and a second press reaches the handler.
TEST_F(Desktop, AnExceptionInAHandlerGoesToTheErrorBoxAndTheLoopGoesOn) {
    int Clicks = 0;
    Form->OnClick = [&Clicks] {
        if (++Clicks == 1)
            throw Exception("Unable to write to C:\\Halvora\\Parmolet.ini");
        Application->Terminate();
    };
    Form->Show();
    HWND Window = HandleOf(Form);
    HWND Button = HandleOf(Form->Button1);
    TBoxSeen Seen;
    bool WindowStayed = false;
    std::thread Answerer([&] {
        bool Answered = AnswerBox(ProgramTitle, Seen);
        WindowStayed = IsWindowVisible(Window) != FALSE;
        // The second press; without a box, the window's closing ends the run.
        if (Answered) {
            PostMessageA(Button, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageA(Button, WM_KEYUP, VK_RETURN, 0xC0000001);
        } else {
            PostMessageA(Window, WM_CLOSE, 0, 0);
        }
    });
    Press(VK_RETURN);
    Application->Run();
    Answerer.join();
    EXPECT_TRUE(Seen.Answered);
    EXPECT_EQ(Seen.Caption, ProgramTitle);
    EXPECT_NE(Seen.Text.find("Unable to write to C:\\Halvora\\Parmolet.ini.\n"), std::string::npos)
        << Seen.Text;
    EXPECT_EQ(Seen.Owner, Window) << "the box belongs to the window";
    EXPECT_TRUE(WindowStayed);
    EXPECT_EQ(Clicks, 2) << "the loop went on after the error box";
}

// An exception that leaves start-up: the box "Application Error" names its
// class and gives its message, and the run's result is 1.
TEST_F(Desktop, AnExceptionLeavingStartupGoesToTheApplicationErrorBox) {
    Application->ResetForTest();
    TBoxSeen Seen;
    std::thread Answerer([&Seen] { AnswerBox("Application Error", Seen); });
    int Result = RunProgram([] { throw ERegistryException("Invalid data type for 'ServerPath'"); });
    Answerer.join();
    EXPECT_EQ(Result, 1);
    EXPECT_TRUE(Seen.Answered);
    EXPECT_EQ(Seen.Owner, nullptr) << "no window is shown";
    EXPECT_NE(Seen.Text.find("Exception ERegistryException in module flprotocol.\n"
                             "Invalid data type for 'ServerPath'"),
              std::string::npos)
        << Seen.Text;
}

} // namespace
