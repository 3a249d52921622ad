// The application object's side of the exception hook: what a form's or a
// control's event handler raises is shown in the error box, and the window
// stays.
#include "platform/desktop/Forms.h"
#include "platform/desktop/MessageBoxes.h"
#include "tests/gui/BoxScript.h"

#include <QPushButton>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// What the handlers of the next TRaisingForm raise.
std::function<void()> RaiseOnCreate;
std::function<void()> RaiseOnClick;

class TRaisingForm : public TForm {
public:
    TRaisingForm() : Button1(new TButton(this)) {
        TFormDesign Design;
        Design.Caption = "Raising";
        Design.ClientWidth = 200;
        Design.ClientHeight = 60;
        ApplyDesign(Design);
        TControlDesign ButtonDesign;
        ButtonDesign.Left = 10;
        ButtonDesign.Top = 10;
        ButtonDesign.Width = 80;
        ButtonDesign.Height = 25;
        ButtonDesign.Text = "Go";
        ButtonDesign.Default = true;
        Button1->ApplyDesign(ButtonDesign);
        SetOnCreate([](TObject*) { RaiseOnCreate(); });
        Button1->SetOnClick([](TObject*) { RaiseOnClick(); });
    }

    TButton* Button1;
};

struct TRaise {
    const char* Name;
    std::function<void()> Raise;
    QString Shown;
};

TEST(Forms, WhatAHandlerRaisesIsShownInTheErrorBox) {
    const std::vector<TRaise> Raises = {
        {"a std::exception", [] { throw std::runtime_error("Disk full"); }, "Disk full."},
        {"anything else", [] { throw 42; }, "Unknown exception."},
    };
    for (const TRaise& Case : Raises) {
        SCOPED_TRACE(Case.Name);
        RaiseOnCreate = Case.Raise;
        RaiseOnClick = Case.Raise;
        TRaisingForm* Form = nullptr;
        std::vector<TBoxSeen> Seen;
        {
            TBoxScript Script({ClickButton("OK")});
            Application->CreateForm(Form);
            Seen = Script.GetSeen();
        }
        Form->Show();
        {
            TBoxScript Script({ClickButton("OK"), ClickButton("OK")});
            QTest::mouseClick(Form->Button1->GetWidget(), Qt::LeftButton);
            QTest::keyClick(Form->GetWidget(), Qt::Key_Return);
            Seen.insert(Seen.end(), Script.GetSeen().begin(), Script.GetSeen().end());
        }
        ASSERT_EQ(Seen.size(), 3u) << "OnCreate, the click and Enter";
        for (const TBoxSeen& Box : Seen) {
            EXPECT_EQ(Box.Caption, "FL Protocol");
            EXPECT_EQ(Box.Text, Case.Shown);
            EXPECT_EQ(Box.Icon, QMessageBox::Critical);
        }
        EXPECT_EQ(Seen[2].Owner, Form->GetWidget());
        EXPECT_TRUE(Form->GetVisible());
        Form->Close();
        Application->ResetForTest();
    }
}

// A box is at least as wide as a title bar needs for its caption, however
// short its text: a window manager would cut the caption otherwise.
TEST(Forms, BoxIsAsWideAsItsCaption) {
    for (const char* Caption : {"FL Protocol", "A caption a good deal longer than its text"}) {
        SCOPED_TRACE(Caption);
        TScreenCenteredBox Box(QMessageBox::NoIcon, Caption, "x");
        Box.addButton("OK", QMessageBox::AcceptRole);
        Box.show();
        QFont Title = Box.font();
        Title.setBold(true);
        EXPECT_GT(Box.width(), QFontMetrics(Title).horizontalAdvance(Caption));
        Box.close();
    }
}

} // namespace
