// The message box of the Windows desktop, shown for real on a display: a
// thread of the test waits for the box to be on the screen, reads it as a
// user would see it, and answers it with a key, as the keyboard would.
#include "platform/desktop/win32/DialogBox.h"
#include "platform/system/win32/SystemError.h"
#include "tests/win32/BoxWatch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const TDialogBoxContent Confirmation = {"Confirm",
                                        "Are you sure to change to use http?",
                                        TDialogBoxIcon::Question,
                                        {{"&Yes", 6}, {"&No", 7}},
                                        0,
                                        1};

// The box of Content answered with Answer; what was seen and what it returned.
struct TRun {
    TSeenBox Seen;
    int Result = -1;
};

TRun ShowAnswered(HWND Owner, const TDialogBoxContent& Content, TBoxAnswer Answer) {
    TRun Run;
    TBoxWatch Watch(Answer);
    Run.Result = ShowDialogBox(Owner, Content);
    Run.Seen = Watch.Seen();
    return Run;
}

// What the box shows: its caption, text, icon, buttons and default, its
// frame, and its place, centred on the work area.
TEST(ShowDialogBox, ShowsTheSpecifiedBoxCentredOnTheWorkArea) {
    TRun Shown = ShowAnswered(nullptr, Confirmation, TBoxAnswer::Enter);
    const TSeenBox& Seen = Shown.Seen;
    ASSERT_TRUE(Seen.Found);
    EXPECT_EQ(Seen.ClassName, "#32770");
    EXPECT_EQ(Seen.Caption, "Confirm");
    EXPECT_EQ(Seen.Text, "Are you sure to change to use http?");
    EXPECT_EQ(Seen.Buttons, (std::vector<std::string>{"&Yes", "&No"}));
    EXPECT_TRUE(Seen.HasIcon);
    EXPECT_EQ(Seen.DefaultId, DialogBoxFirstButton);
    EXPECT_EQ(Seen.DefaultStyled, (std::vector<bool>{true, false}));
    EXPECT_EQ(Seen.FocusId, DialogBoxFirstButton);
    const DWORD Frame = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    EXPECT_EQ(Seen.Style & Frame, Frame);
    EXPECT_EQ(Seen.Style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    EXPECT_EQ(Seen.ExStyle & WS_EX_TOPMOST, 0u);

    RECT Work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0));
    EXPECT_NEAR(Seen.Box.left + Seen.Box.right, Work.left + Work.right, 1);
    EXPECT_NEAR(Seen.Box.top + Seen.Box.bottom, Work.top + Work.bottom, 1);
    // The text and the buttons lie inside the box, the buttons below the text.
    EXPECT_GE(Seen.TextRect.left, Seen.Box.left);
    EXPECT_LE(Seen.TextRect.right, Seen.Box.right);
    EXPECT_GT(Seen.TextRect.right - Seen.TextRect.left, 0);
    ASSERT_EQ(Seen.ButtonRects.size(), 2u);
    for (const RECT& Button : Seen.ButtonRects) {
        EXPECT_GE(Button.top, Seen.TextRect.bottom);
        EXPECT_LE(Button.bottom, Seen.Box.bottom);
        EXPECT_GE(Button.left, Seen.Box.left);
        EXPECT_LE(Button.right, Seen.Box.right);
    }
    EXPECT_LT(Seen.ButtonRects[0].right, Seen.ButtonRects[1].left);
}

// Each way of answering gives its button's result: Enter the default, Esc
// and the Close box the cancel button, a button's accelerator that button.
TEST(ShowDialogBox, AnswersGiveTheirButtonsResults) {
    struct TCase {
        const char* What;
        TBoxAnswer Answer;
        std::size_t DefaultButton, CancelButton;
        int Result;
    };
    const TCase Cases[] = {
        {"Enter", TBoxAnswer::Enter, 0, 1, 6},
        {"Esc", TBoxAnswer::Escape, 0, 1, 7},
        {"the Close box", TBoxAnswer::CloseBox, 0, 1, 7},
        {"N, No's accelerator", TBoxAnswer::LetterN, 0, 1, 7},
        {"Enter with No the default", TBoxAnswer::Enter, 1, 0, 7},
        {"Esc with Yes the cancel button", TBoxAnswer::Escape, 1, 0, 6},
    };
    for (const TCase& Case : Cases) {
        TDialogBoxContent Content = Confirmation;
        Content.DefaultButton = Case.DefaultButton;
        Content.CancelButton = Case.CancelButton;
        TRun Answered = ShowAnswered(nullptr, Content, Case.Answer);
        EXPECT_TRUE(Answered.Seen.Found) << Case.What;
        EXPECT_EQ(Answered.Result, Case.Result) << Case.What;
    }
}

// A plain box: one button, no icon; the text in the ANSI code page (1252 in
// the tests' prefix) reaches the screen as the characters it means, and an
// '&' in the text is shown, not taken for an accelerator.
TEST(ShowDialogBox, PlainBoxWithAnsiText) {
    TDialogBoxContent Content = {"FL Protocol", "Caf\xE9 & co", TDialogBoxIcon::None, {{"OK", 1}}};
    TRun Shown = ShowAnswered(nullptr, Content, TBoxAnswer::Escape);
    ASSERT_TRUE(Shown.Seen.Found);
    EXPECT_EQ(Shown.Result, 1);
    EXPECT_FALSE(Shown.Seen.HasIcon);
    EXPECT_EQ(Shown.Seen.WideText, L"Caf\u00E9 & co");
    EXPECT_EQ(Shown.Seen.TextStyle & SS_NOPREFIX, static_cast<DWORD>(SS_NOPREFIX));
    EXPECT_EQ(Shown.Seen.Buttons, std::vector<std::string>{"OK"});
}

// The box is as wide as its text needs: a short text stays on one line, a
// text wider than half the work area is wrapped at that width.
TEST(ShowDialogBox, SizedToItsText) {
    RECT Work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0));
    TDialogBoxContent Short = {"FL Protocol", "Short", TDialogBoxIcon::None, {{"OK", 1}}};
    TDialogBoxContent Long = Short;
    Long.Text.clear();
    for (int Word = 0; Word < 60; ++Word)
        Long.Text += "wrapped ";
    TRun One = ShowAnswered(nullptr, Short, TBoxAnswer::Enter);
    TRun Wrapped = ShowAnswered(nullptr, Long, TBoxAnswer::Enter);
    ASSERT_TRUE(One.Seen.Found && Wrapped.Seen.Found);
    auto Height = [](const RECT& Rect) { return Rect.bottom - Rect.top; };
    auto Width = [](const RECT& Rect) { return Rect.right - Rect.left; };
    EXPECT_GT(Height(Wrapped.Seen.TextRect), 2 * Height(One.Seen.TextRect));
    EXPECT_LE(Width(Wrapped.Seen.TextRect), (Work.right - Work.left) / 2);
    EXPECT_GT(Width(Wrapped.Seen.Box), Width(One.Seen.Box));
    EXPECT_GT(Height(Wrapped.Seen.Box), Height(One.Seen.Box));
}

// Owned by a stay-on-top window the box is topmost too, so that it is not
// hidden beneath its owner; owned by a plain window it is not.
TEST(ShowDialogBox, TopmostWithATopmostOwner) {
    for (DWORD OwnerExStyle : {DWORD(WS_EX_TOPMOST), DWORD(0)}) {
        HWND Owner = CreateWindowExW(OwnerExStyle, L"STATIC", L"Owner", WS_POPUP | WS_VISIBLE, 0, 0,
                                     100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(Owner, nullptr);
        TRun Shown = ShowAnswered(Owner, Confirmation, TBoxAnswer::Escape);
        DestroyWindow(Owner);
        ASSERT_TRUE(Shown.Seen.Found);
        EXPECT_EQ(Shown.Result, 7);
        EXPECT_EQ(Shown.Seen.ExStyle & WS_EX_TOPMOST, OwnerExStyle);
        EXPECT_EQ(Shown.Seen.Owner, Owner);
    }
}

// A box without buttons, or whose default or cancel button is not among
// them, cannot be made.
TEST(ShowDialogBox, ABoxThatCannotBeMadeRaises) {
    TDialogBoxContent NoButtons = {"FL Protocol", "Text", TDialogBoxIcon::None, {}};
    EXPECT_THROW(ShowDialogBox(nullptr, NoButtons), EOSError);
    TDialogBoxContent NoDefault = Confirmation;
    NoDefault.DefaultButton = 2;
    EXPECT_THROW(ShowDialogBox(nullptr, NoDefault), EOSError);
    TDialogBoxContent NoCancel = Confirmation;
    NoCancel.CancelButton = 5;
    EXPECT_THROW(ShowDialogBox(nullptr, NoCancel), EOSError);
}

} // namespace
