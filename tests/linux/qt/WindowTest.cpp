#include "host/HostProduct.h"
#include "tests/linux/HostPrefix.h"
#include "tests/linux/TestSupport.h"
#include "tests/linux/qt/BoxScript.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const std::string HttpFile = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nProtocol=http\r\n"
                             "InitDir=korvane/oBRX\r\n";
const std::string FtpFile = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\n";

class Window : public THostPrefixTest {
protected:
    void SetUp() override {
        THostPrefixTest::SetUp();
        RegisterHost();
        ASSERT_TRUE(HostInstalled());
    }

    TFormChangeProtocol* Open(const std::string& Ini) {
        WriteBytes(IniPath(), Ini);
        HostInstalled(); // the run starts with the file in place
        TFormChangeProtocol* Form = nullptr;
        Application->CreateForm(Form);
        Form->Show();
        return Form;
    }

    // Presses Button1 as a click does, answering the boxes with Actions.
    std::vector<TBoxSeen> Press(TFormChangeProtocol* Form, std::vector<TBoxAction> Actions) {
        TBoxScript Script(std::move(Actions));
        QTest::mouseClick(Form->Button1->GetWidget(), Qt::LeftButton);
        return Script.GetSeen();
    }
};

// The window as its design gives it: a fixed dialog frame of 246 by 101
// client pixels that stays on top, "MS Sans Serif" -11 on the button face,
// and the three controls in their own font, "MS Sans Serif" -13, both drawn
// in the face that stands in for it here.
TEST_F(Window, DesignAsLaidOut) {
    ASSERT_FALSE(QFontDatabase::families().contains("MS Sans Serif", Qt::CaseInsensitive))
        << "the test machine lacks the design face";
    TFormChangeProtocol* Form = Open(FtpFile);
    QWidget* W = Form->GetWidget();
    EXPECT_EQ(W->windowTitle(), "Freshlane Protocol");
    EXPECT_EQ(W->size(), QSize(246, 101));
    EXPECT_EQ(W->minimumSize(), W->maximumSize()) << "fixed frame";
    Qt::WindowFlags Flags = W->windowFlags();
    EXPECT_TRUE(Flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(Flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(W->backgroundRole(), QPalette::Button);
    EXPECT_EQ(QFontInfo(W->font()).family(), "Liberation Sans");
    EXPECT_EQ(W->font().pixelSize(), 11);

    struct {
        const char* Name;
        QWidget* Control;
        QRect Geometry; // left, top, width, height
        QWidget* Next;  // in tab order
    } Controls[] = {
        {"Button1", Form->Button1->GetWidget(), {92, 48, 125, 33}, Form->Edit1->GetWidget()},
        {"Edit1", Form->Edit1->GetWidget(), {20, 8, 137, 17}, Form->Edit2->GetWidget()},
        {"Edit2", Form->Edit2->GetWidget(), {164, 8, 45, 17}, nullptr},
    };
    for (const auto& Control : Controls) {
        SCOPED_TRACE(Control.Name);
        EXPECT_EQ(Control.Control->geometry(), Control.Geometry);
        EXPECT_EQ(Control.Control->font().pixelSize(), 13);
        EXPECT_EQ(QFontInfo(Control.Control->font()).family(), "Liberation Sans");
        if (Control.Next) {
            EXPECT_EQ(Control.Control->nextInFocusChain(), Control.Next);
        }
    }
    EXPECT_EQ(Form->Edit1->GetText(), "The current protocol:");
    for (TEdit* Edit : {Form->Edit1, Form->Edit2}) {
        EXPECT_TRUE(Edit->GetWidget()->isReadOnly());
        EXPECT_FALSE(Edit->GetWidget()->hasFrame());
    }
    EXPECT_TRUE(Form->Button1->GetDefault());
    EXPECT_EQ(W->focusWidget(), Form->Button1->GetWidget())
        << "the first control in tab order has the focus";
}

// The boxes and everything else without a design of its own are drawn in the
// face the window's controls are drawn in.
TEST_F(Window, OneFaceThroughout) {
    TFormChangeProtocol* Form = Open(FtpFile);
    EXPECT_EQ(QFontInfo(QApplication::font()).family(),
              QFontInfo(Form->Button1->GetWidget()->font()).family());
    Form->Close();
}

// Every text the window can show, measured in the face the control really
// draws with, fits inside the control's frame with pixels to spare on both
// sides, and its line fits the control's height.
TEST_F(Window, TextsFitTheirControls) {
    TFormChangeProtocol* Form = Open(FtpFile);
    const int Spare = 4;
    QPushButton* Button = Form->Button1->GetWidget();
    const int ButtonFrame = Button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int EditMargin = 2; // a frameless edit's own inner margin
    struct {
        QWidget* Control;
        QStringList Texts;
        int Frame;
    } Cases[] = {
        {Button, {"Change to use http", "Change to use ftp"}, ButtonFrame},
        {Form->Edit1->GetWidget(), {"The current protocol:"}, EditMargin},
        {Form->Edit2->GetWidget(), {"ftp", "http"}, EditMargin},
    };
    for (const auto& Case : Cases) {
        QFontMetrics Metrics(Case.Control->font());
        std::string Face = QFontInfo(Case.Control->font()).family().toStdString();
        for (const QString& Text : Case.Texts) {
            int Width =
                std::max(Metrics.horizontalAdvance(Text), Metrics.tightBoundingRect(Text).width());
            EXPECT_LE(Width + 2 * (Case.Frame + Spare), Case.Control->width())
                << Text.toStdString() << " in " << Face << " takes " << Width << " px";
        }
        EXPECT_LE(Metrics.height(), Case.Control->height()) << Face;
    }
    Form->Close();
}

// An edit that serves as a label shows its text from the start again once
// Tab has moved the focus into it and away; a text wider than the edit shows
// the scroll that Tab's select-all leaves behind.
TEST_F(Window, LabelShowsItsTextFromTheStartAfterTheFocusLeaves) {
    TFormChangeProtocol* Form = Open(FtpFile);
    QLineEdit* Label = Form->Edit1->GetWidget();
    Form->Edit1->SetText("The current protocol: and a good deal more than fits");
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->GetWidget()));
    QImage Before = Label->grab().toImage();
    Form->Button1->GetWidget()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Form->Button1->GetWidget(), Qt::Key_Tab);
    ASSERT_TRUE(Label->hasFocus());
    Label->grab(); // paints, and so scrolls, as the screen would
    QTest::keyClick(Label, Qt::Key_Tab);
    ASSERT_FALSE(Label->hasFocus());
    EXPECT_EQ(Label->grab().toImage(), Before);
    EXPECT_EQ(Label->cursorPosition(), 0);
    Form->Close();
}

// A screen reader finds the application by its title, the window as a dialog
// by its caption, the button by its caption, the label by its text, and the
// protocol named after and labelled by the text beside it.
TEST_F(Window, ScreenReadersCanReadTheWindow) {
    TFormChangeProtocol* Form = Open(FtpFile);
    auto Of = [](QObject* Object) { return QAccessible::queryAccessibleInterface(Object); };
    EXPECT_EQ(Of(qApp)->text(QAccessible::Name), "FL Protocol");
    QAccessibleInterface* Dialog = Of(Form->GetWidget());
    EXPECT_EQ(Dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(Dialog->text(QAccessible::Name), "Freshlane Protocol");
    QAccessibleInterface* Button = Of(Form->Button1->GetWidget());
    EXPECT_EQ(Button->role(), QAccessible::PushButton);
    EXPECT_EQ(Button->text(QAccessible::Name), "Change to use http");

    QAccessibleInterface* Label = Of(Form->Edit1->GetWidget());
    QAccessibleInterface* Value = Of(Form->Edit2->GetWidget());
    EXPECT_EQ(Value->text(QAccessible::Name), "The current protocol");
    EXPECT_EQ(Value->text(QAccessible::Value), "ftp");
    EXPECT_TRUE(Value->state().readOnly);
    ASSERT_NE(Value->textInterface(), nullptr);
    EXPECT_EQ(Value->textInterface()->text(0, 3), "ftp");
    auto LabelledBy = Value->relations(QAccessible::Label);
    ASSERT_EQ(LabelledBy.size(), 1);
    EXPECT_EQ(LabelledBy[0].first, Label);
    auto LabelFor = Label->relations(QAccessible::Labelled);
    ASSERT_EQ(LabelFor.size(), 1);
    EXPECT_EQ(LabelFor[0].first, Value);
    EXPECT_EQ(Label->text(QAccessible::Value), "The current protocol:");
    EXPECT_EQ(Label->text(QAccessible::Name), "The current protocol:");
    EXPECT_EQ(Dialog->indexOfChild(Value), Dialog->indexOfChild(Label) + 1);
    Form->Close();
}

struct TDisplayCase {
    const char* Name;
    std::string Ini;
    const char* Shown;
    const char* Caption;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TDisplayCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class WindowDisplay : public Window, public testing::WithParamInterface<TDisplayCase> {};

TEST_P(WindowDisplay, ShowsTheStoredProtocol) {
    TFormChangeProtocol* Form = Open(GetParam().Ini);
    EXPECT_EQ(Form->Edit2->GetText(), GetParam().Shown);
    EXPECT_EQ(Form->Button1->GetCaption(), GetParam().Caption);
    Form->Close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowDisplay,
    testing::Values(
        TDisplayCase{"Absent", FtpFile, "ftp", "Change to use http"},
        TDisplayCase{"Ftp", "[Freshlane]\r\nProtocol=ftp\r\n", "ftp", "Change to use http"},
        TDisplayCase{"CapitalFtp", "[Freshlane]\r\nProtocol=FTP\r\n", "http", "Change to use ftp"},
        TDisplayCase{"Http", HttpFile, "http", "Change to use ftp"},
        TDisplayCase{"Empty", "[Freshlane]\r\nProtocol=\r\n", "http", "Change to use ftp"},
        TDisplayCase{"NoFile", "", "ftp", "Change to use http"}),
    [](const testing::TestParamInfo<TDisplayCase>& Info) { return Info.param.Name; });

TEST_F(Window, ConfirmedSwitchToHttpWritesReportsAndCloses) {
    TFormChangeProtocol* Form = Open(FtpFile);
    std::vector<TBoxSeen> Seen = Press(Form, {PressKey(Qt::Key_Return), PressKey(Qt::Key_Return)});
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Caption, "Confirm");
    EXPECT_EQ(Seen[0].Text, "Are you sure to change to use http?");
    EXPECT_EQ(Seen[0].Icon, QMessageBox::Question);
    EXPECT_EQ(Seen[0].Buttons, QStringList({"&Yes", "&No"}));
    EXPECT_EQ(Seen[0].DefaultButton, "&Yes");
    EXPECT_EQ(Seen[0].EscapeButton, "&No");
    EXPECT_TRUE(Seen[0].Modal);
    EXPECT_EQ(Seen[1].Caption, "FL Protocol");
    EXPECT_EQ(Seen[1].Text, "The protocol is sucessfully changed");
    EXPECT_EQ(Seen[1].Icon, QMessageBox::NoIcon);
    EXPECT_EQ(Seen[1].Buttons, QStringList({"OK"}));
    for (const TBoxSeen& Box : Seen) {
        EXPECT_EQ(Box.Owner, Form->GetWidget()) << Box.Caption.toStdString();
        EXPECT_TRUE(Box.StaysOnTop) << Box.Caption.toStdString();
    }
    EXPECT_EQ(ReadBytes(IniPath()), HttpFile);
    EXPECT_FALSE(Form->GetVisible());
}

TEST_F(Window, ConfirmedSwitchToFtpDeletesBothKeys) {
    TFormChangeProtocol* Form = Open("[Freshlane]\r\nProtocol=FTP\r\nInitDir=x\r\nOther=1\r\n");
    std::vector<TBoxSeen> Seen = Press(Form, {ClickButton("&Yes"), ClickButton("OK")});
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Text, "Are you sure to change to use ftp?");
    EXPECT_EQ(ReadBytes(IniPath()), "[Freshlane]\r\nOther=1\r\n");
    EXPECT_FALSE(Form->GetVisible());
}

TEST_F(Window, RefusedConfirmationChangesNothing) {
    for (TBoxAction Answer : {ClickButton("&No"), PressKey(Qt::Key_Escape)}) {
        TFormChangeProtocol* Form = Open(FtpFile);
        std::vector<TBoxSeen> Seen = Press(Form, {Answer});
        EXPECT_EQ(Seen.size(), 1u);
        EXPECT_EQ(ReadBytes(IniPath()), FtpFile);
        EXPECT_TRUE(Form->GetVisible());
        EXPECT_EQ(Form->Edit2->GetText(), "ftp");
        Form->Close();
    }
}

TEST_F(Window, EnterPressesTheButtonAndEscapeDoesNothing) {
    TFormChangeProtocol* Form = Open(FtpFile);
    QTest::keyClick(Form->Edit1->GetWidget(), Qt::Key_Escape);
    EXPECT_TRUE(Form->GetVisible());
    for (QWidget* Target : {static_cast<QWidget*>(Form->Button1->GetWidget()),
                            static_cast<QWidget*>(Form->Edit1->GetWidget())}) {
        TBoxScript Script({PressKey(Qt::Key_Escape)});
        Target->setFocus();
        QTest::keyClick(Target, Qt::Key_Return);
        ASSERT_EQ(Script.GetSeen().size(), 1u);
        EXPECT_EQ(Script.GetSeen()[0].Text, "Are you sure to change to use http?");
    }
    EXPECT_TRUE(Form->GetVisible());
    Form->Close();
}

// Another program saved the target after the window read the file, writing
// it in place or replacing it as editors do: the fresh read finds it.
TEST_F(Window, FileAlreadyChangedElsewhereIsNotWrittenAgain) {
    for (bool Replaced : {false, true}) {
        SCOPED_TRACE(Replaced ? "replaced" : "written in place");
        TFormChangeProtocol* Form = Open(FtpFile);
        const std::string ByOther = "[Freshlane]\r\nprotocol = http\r\n";
        const std::string Saved = Replaced ? IniPath() + ".new" : IniPath();
        WriteBytes(Saved, ByOther);
        chmod(Saved.c_str(), 0444); // any write would now fail
        if (Replaced) {
            ASSERT_EQ(std::rename(Saved.c_str(), IniPath().c_str()), 0);
        }
        std::vector<TBoxSeen> Seen = Press(Form, {ClickButton("&Yes"), ClickButton("OK")});
        ASSERT_EQ(Seen.size(), 2u);
        EXPECT_EQ(Seen[1].Text, "The protocol is sucessfully changed");
        EXPECT_EQ(ReadBytes(IniPath()), ByOther);
        EXPECT_FALSE(Form->GetVisible());
        chmod(IniPath().c_str(), 0644);
    }
}

TEST_F(Window, RefusedWriteShowsTheErrorAndKeepsTheWindow) {
    for (const std::string& Ini : {FtpFile, HttpFile}) {
        TFormChangeProtocol* Form = Open(Ini);
        chmod(IniPath().c_str(), 0444);
        for (int Attempt = 0; Attempt < 2; ++Attempt) {
            std::vector<TBoxSeen> Seen = Press(Form, {ClickButton("&Yes"), ClickButton("OK")});
            ASSERT_EQ(Seen.size(), 2u);
            EXPECT_EQ(Seen[1].Caption, "FL Protocol");
            EXPECT_EQ(Seen[1].Text, "Unable to write to C:\\Host\\Parmolet.ini.");
            EXPECT_EQ(Seen[1].Icon, QMessageBox::Critical);
            EXPECT_EQ(Seen[1].Owner, Form->GetWidget());
            EXPECT_TRUE(Seen[1].StaysOnTop);
            EXPECT_TRUE(Form->GetVisible());
        }
        EXPECT_EQ(ReadBytes(IniPath()), Ini);
        chmod(IniPath().c_str(), 0644);
        Form->Close();
    }
}

} // namespace
