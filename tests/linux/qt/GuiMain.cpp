// The window tests run in-process on Qt's offscreen platform, with the
// application object initialised as start-up does it and brought back to
// that state after each test, so that the tests run in any order.
#include "platform/desktop/Forms.h"

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string_view>

namespace {

// The handler the application object installed, which the tests keep.
QtMessageHandler ProgramHandler = nullptr;

// The offscreen platform reports every window operation it leaves out.
void QuietHandler(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    if (!Message.startsWith("This plugin does not support"))
        ProgramHandler(Type, Context, Message);
}

class TResetApplication : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { Application->ResetForTest(); }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The offscreen platform, with the options it was given (a screen of
    // another size or resolution, for the run at 192 dpi).
    const char* Platform = std::getenv("QT_QPA_PLATFORM");
    if (!Platform || std::string_view(Platform).substr(0, 9) != "offscreen")
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application->Initialize();
    ProgramHandler = qInstallMessageHandler(QuietHandler);
    Application->SetTitle("FL Protocol");
    testing::UnitTest::GetInstance()->listeners().Append(new TResetApplication);
    int Result = RUN_ALL_TESTS();
    Application->Finalize();
    return Result;
}
