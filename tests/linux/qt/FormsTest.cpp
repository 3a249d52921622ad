// The application object's side of the exception hook: what a form's or a
// control's event handler raises is shown in the error box, and the window
// stays.
#include "platform/desktop/Forms.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/qt/MessageBoxes.h"
#include "tests/linux/qt/BoxScript.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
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
// Qt's own lines on standard error are the program's, each after its name,
// as README promises of every line there.
TEST(Forms, QtsLinesStartWithTheProgramsName) {
    testing::internal::CaptureStderr();
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
    qInfo("first\nsecond");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "flprotocol: QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to "
              "'/tmp/runtime-x'\nflprotocol: first\nflprotocol: second\n");
}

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

// What a box's layout gives its text and its buttons, read while it is up.
struct TTextLayout {
    QString Text;
    int TextLeft = 0;     // where the text starts, from the box's left edge
    int ButtonsRight = 0; // where the last button ends, from the box's right edge
    int TextWidth = 0;
    bool Wrapped = false;
    int ScreenWidth = 0;
};

TBoxAction MeasureThenOk(std::vector<TTextLayout>& Measured) {
    return [&Measured](QMessageBox* Box) {
        auto* Label = Box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(Label, nullptr);
        ASSERT_FALSE(Box->buttons().isEmpty());
        QAbstractButton* Last = Box->buttons().back();
        TTextLayout Layout;
        Layout.Text = Label->text();
        Layout.TextLeft = Label->mapTo(Box, Label->contentsRect().topLeft()).x();
        Layout.ButtonsRight = Box->width() - Last->mapTo(Box, QPoint(Last->width(), 0)).x();
        Layout.TextWidth = Label->contentsRect().width();
        // Laid out on one line, the text is one line high.
        Layout.Wrapped = Label->contentsRect().height() >= 2 * Label->fontMetrics().lineSpacing();
        Layout.ScreenWidth = Box->screen()->availableGeometry().width();
        Measured.push_back(Layout);
        ClickButton("OK")(Box);
    };
}

// The plain box has no icon and keeps no room for one: its text starts at
// the margin at which its button ends on the other side.
TEST(Forms, PlainBoxTextStartsAtTheMargin) {
    std::vector<TTextLayout> Measured;
    {
        TBoxScript Script({MeasureThenOk(Measured)});
        ShowMessage("The protocol is sucessfully changed");
    }
    ASSERT_EQ(Measured.size(), 1u);
    EXPECT_EQ(Measured[0].TextLeft, Measured[0].ButtonsRight);
}

// A box's text is capped at half the screen's width, not the whole box: a
// text up to that wide stays on one line, a longer one wraps at that width.
// Run on the screen of the suite and again on a 192 dpi one.
TEST(Forms, BoxTextIsCappedAtHalfTheScreen) {
    QFontMetrics Metrics(QApplication::font("QMessageBox"));
    int Half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
    // Words up to the given width of the box's face.
    auto WordsUpTo = [&Metrics](int Width) {
        QString Text = "Unable";
        while (Metrics.horizontalAdvance(Text + " write") <= Width)
            Text += " write";
        return Text;
    };
    struct TCase {
        const char* Name;
        QString Text;
        bool Wrapped;
    };
    const std::vector<TCase> Cases = {
        {"the refused write", "Unable to write to C:\\Program Files\\Halvora\\Parmolet.ini.",
         false},
        {"just under half the screen", WordsUpTo(Half - 10), false},
        {"wider than half the screen", WordsUpTo(Half * 3 / 2), true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::vector<TTextLayout> Measured;
        {
            TBoxScript Script({MeasureThenOk(Measured)});
            Application->HandleException(std::runtime_error(Case.Text.toStdString()));
        }
        ASSERT_EQ(Measured.size(), 1u);
        EXPECT_EQ(Measured[0].Wrapped, Case.Wrapped) << Measured[0].TextWidth << " of " << Half;
        EXPECT_LE(Measured[0].TextWidth, Half);
        if (Case.Wrapped) {
            EXPECT_GT(Measured[0].TextWidth, Half * 3 / 4);
        }
    }
}

} // namespace
