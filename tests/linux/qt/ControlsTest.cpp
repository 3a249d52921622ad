// The controls on their own: held by a control that is no form, in a program
// that links nothing of the forms (no application object, no error box), on
// Qt's offscreen platform.
#include "platform/desktop/Controls.h"
#include "platform/desktop/Busy.h"
#include "platform/desktop/qt/DesignFaces.h"
#include "tests/linux/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A plain window that holds controls.
class TPanel : public TWinControl {
public:
    TPanel() { Window.setGeometry(0, 0, 200, 100); }
    ~TPanel() override { DestroyControls(); }
    QWidget* GetControlWidget() const override { return &Window; }
    using TWinControl::OrderTabs;

private:
    mutable QWidget Window;
};

// Sets the exception hook for the life of the object, and clears it after.
class TScopedHook {
public:
    explicit TScopedHook(TExceptionEvent Handler) {
        SetApplicationHandleException(std::move(Handler));
    }
    ~TScopedHook() { SetApplicationHandleException(nullptr); }
    TScopedHook(const TScopedHook&) = delete;
    TScopedHook& operator=(const TScopedHook&) = delete;
};

TControlDesign Placed(int Left, int TabOrder, const std::string& Text) {
    TControlDesign Design;
    Design.Left = Left;
    Design.Top = 10;
    Design.Width = 80;
    Design.Height = 25;
    Design.TabOrder = TabOrder;
    Design.Text = Text;
    return Design;
}

TEST(Controls, HolderThatIsNoFormParentsOwnsAndOrdersThem) {
    TPanel Panel;
    // Built in an order that Tab's cycle does not already follow.
    auto* Button = new TButton(&Panel);
    auto* Last = new TEdit(&Panel);
    auto* Middle = new TEdit(&Panel);
    TControlDesign ButtonDesign = Placed(10, 0, "Change");
    ButtonDesign.Default = true;
    ButtonDesign.ParentFont = false;
    ButtonDesign.Font = {"MS Sans Serif", -11, clWindowText};
    Button->ApplyDesign(ButtonDesign);
    Last->ApplyDesign(Placed(100, 2, "ftp"));
    Middle->ApplyDesign(Placed(100, 1, "Current:"));

    for (QWidget* Child :
         {static_cast<QWidget*>(Button->GetWidget()), static_cast<QWidget*>(Last->GetWidget())})
        EXPECT_EQ(Child->parentWidget(), Panel.GetControlWidget());
    EXPECT_EQ(Panel.GetDefaultButton(), Button);
    EXPECT_TRUE(Button->GetDefault());
    EXPECT_EQ(Button->GetCaption(), "Change");
    EXPECT_EQ(Button->GetWidget()->font().pixelSize(), 11);
    EXPECT_EQ(Last->GetText(), "ftp");

    Panel.OrderTabs();
    ASSERT_EQ(Panel.GetControls().size(), 3u);
    EXPECT_EQ(Panel.GetControls()[0].get(), Button);
    EXPECT_EQ(Panel.GetControls()[1].get(), Middle);
    EXPECT_EQ(Panel.GetControls()[2].get(), Last);
    EXPECT_EQ(Button->GetWidget()->nextInFocusChain(), Middle->GetWidget());
    EXPECT_EQ(Middle->GetWidget()->nextInFocusChain(), Last->GetWidget());
}

struct TRaise {
    const char* Name;
    std::function<void()> Raise;
    std::string Message; // what the hook is given
};

const std::vector<TRaise> Raises = {
    {"a std::exception", [] { throw std::runtime_error("Disk full"); }, "Disk full"},
    {"anything else", [] { throw 42; }, "Unknown exception"},
    {"nothing", [] {}, ""},
};

// A real click: were the exception let out, it would cross Qt's signal
// emission and end the test program.
TEST(Controls, WhatAClickHandlerRaisesGoesToTheHook) {
    for (const TRaise& Case : Raises) {
        SCOPED_TRACE(Case.Name);
        std::vector<std::string> Handed;
        TScopedHook Hook([&Handed](const std::exception& E) { Handed.push_back(E.what()); });
        TPanel Panel;
        auto* Button = new TButton(&Panel);
        Button->ApplyDesign(Placed(10, 0, "Go"));
        TObject* Sender = nullptr;
        Button->SetOnClick([&](TObject* ASender) {
            Sender = ASender;
            Case.Raise();
        });
        Panel.GetControlWidget()->show();
        QTest::mouseClick(Button->GetWidget(), Qt::LeftButton);
        EXPECT_EQ(Sender, Button);
        if (Case.Message.empty())
            EXPECT_TRUE(Handed.empty());
        else
            EXPECT_EQ(Handed, std::vector<std::string>{Case.Message});
    }
}

// Standard error is sent to a file while the button is pressed.
TEST(Controls, WithNoHookTheMessageGoesToStandardError) {
    TTempDir Dir;
    std::string Path = Dir.File("stderr");
    TPanel Panel;
    auto* Button = new TButton(&Panel);
    Button->SetOnClick([](TObject*) { throw std::runtime_error("Disk full"); });
    std::fflush(stderr);
    int Saved = dup(STDERR_FILENO);
    int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(File, 0);
    dup2(File, STDERR_FILENO);
    close(File);
    Button->Click();
    std::fflush(stderr);
    dup2(Saved, STDERR_FILENO);
    close(Saved);
    EXPECT_EQ(ReadBytes(Path), "Disk full\n");
}

// While the program is busy the cursor shows it, and a press that comes
// meanwhile, by mouse or by key, is dropped rather than run afterwards.
TEST(Controls, InputThatComesWhileBusyIsDropped) {
    struct {
        const char* Name;
        std::function<QEvent*()> Press;
    } Presses[] = {
        {"a click",
         [] {
             return new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         }},
        {"the space bar",
         [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "); }},
    };
    for (const auto& Case : Presses) {
        SCOPED_TRACE(Case.Name);
        TPanel Panel;
        auto* Button = new TButton(&Panel);
        Button->ApplyDesign(Placed(10, 0, "Go"));
        int Clicks = 0;
        Button->SetOnClick([&Clicks](TObject*) { ++Clicks; });
        Panel.GetControlWidget()->show();
        Button->GetWidget()->setFocus();
        {
            TBusyCursor Busy;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QCoreApplication::postEvent(Button->GetWidget(), Case.Press());
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QCoreApplication::processEvents();
        QTest::mouseClick(Button->GetWidget(), Qt::LeftButton);
        EXPECT_EQ(Clicks, 1) << "only the click after the busy time";
    }
}

// The families asked for a design's face: an installed face first, with its
// stand-in after it; a missing face with a stand-in by the stand-in alone,
// so that Qt never searches fallbacks for it; any other face as named.
TEST(Controls, DesignFacesAndTheirStandIns) {
    using TFamilies = std::vector<std::string>;
    struct {
        const char* Name;
        bool Installed;
        TFamilies Asked;
    } Cases[] = {
        {"MS Sans Serif", false, {"Liberation Sans"}},
        {"MS Sans Serif", true, {"MS Sans Serif", "Liberation Sans"}},
        {"Tahoma", false, {"Tahoma"}},
        {"DejaVu Sans", true, {"DejaVu Sans"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Name) + (Case.Installed ? ", installed" : ", missing"));
        EXPECT_EQ(FamiliesToAsk(Case.Name, Case.Installed), Case.Asked);
    }
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication App(argc, argv);
    return RUN_ALL_TESTS();
}
