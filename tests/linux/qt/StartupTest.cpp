#include "app/Startup.h"
#include "app/linux/SettlePrefix.h"
#include "host/HostProduct.h"
#include "platform/desktop/Forms.h"
#include "tests/linux/HostPrefix.h"
#include "tests/linux/TestSupport.h"
#include "tests/linux/qt/BoxScript.h"
#include "ui/Unit1.h"

#include <QPushButton>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Startup : public THostPrefixTest {
protected:
    void SetUp() override {
        THostPrefixTest::SetUp();
        FormChangeProtocol = nullptr;
    }

    void Install(const std::string& Ini) {
        RegisterHost();
        WriteBytes(IniPath(), Ini);
    }

    // Runs StartUtility, pressing Enter in each box it shows.
    std::vector<TBoxSeen> Start() {
        TBoxScript Script({PressKey(Qt::Key_Return)});
        StartUtility();
        return Script.GetSeen();
    }
};

TEST_F(Startup, MissingHostIsReportedWithoutAWindow) {
    std::vector<TBoxSeen> Seen = Start();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Caption, "FL Protocol");
    EXPECT_EQ(Seen[0].Text, "Halvora not installed");
    EXPECT_EQ(Seen[0].Buttons, QStringList({"OK"}));
    EXPECT_EQ(Seen[0].Owner, nullptr) << "no window to belong to yet";
    EXPECT_TRUE(Seen[0].StaysOnTop);
    EXPECT_EQ(FormChangeProtocol, nullptr);
}

TEST_F(Startup, OldHostIsReportedWithoutAWindow) {
    for (const char* Ini : {"[System]\r\nCD_Version=4.9\r\n", "[System]\r\n", ""}) {
        Install(Ini);
        std::vector<TBoxSeen> Seen = Start();
        ASSERT_EQ(Seen.size(), 1u) << Ini;
        EXPECT_EQ(Seen[0].Text, "You should have Halvora Version 5 or above to use this utility");
        EXPECT_EQ(FormChangeProtocol, nullptr);
    }
}

// The box says what it always has; standard error tells the true reason.
TEST_F(Startup, MissingConfigurationFileIsNamedOnStandardError) {
    RegisterHost();
    testing::internal::CaptureStderr();
    std::vector<TBoxSeen> Seen = Start();
    std::string Err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Text, "You should have Halvora Version 5 or above to use this utility");
    EXPECT_EQ(FormChangeProtocol, nullptr);
    EXPECT_TRUE(Err.starts_with("flprotocol: The host's configuration file ")) << Err;
    EXPECT_NE(Err.find("Parmolet.ini ("), std::string::npos) << Err;
    EXPECT_NE(Err.find("No such file or directory"), std::string::npos) << Err;
}

// A host whose file is there but cannot be read is installed: the run ends in
// the start-up error, naming the file and the reason, not in the version box.
TEST_F(Startup, UnreadableConfigurationFileIsAnError) {
    RegisterHost();
    std::filesystem::create_directory(IniPath()); // unreadable as a file, for root too
    testing::internal::CaptureStderr();
    TBoxScript Script({PressKey(Qt::Key_Return)});
    EXPECT_THROW(
        try { StartUtility(); } catch (const EInOutError& E) {
            EXPECT_NE(E.GetMessage().find("Parmolet.ini"), std::string::npos) << E.GetMessage();
            EXPECT_NE(E.GetMessage().find("not a regular file"), std::string::npos)
                << E.GetMessage();
            throw;
        },
        EInOutError);
    std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Script.GetSeen().empty());
    EXPECT_EQ(FormChangeProtocol, nullptr);
    EXPECT_TRUE(Err.starts_with("flprotocol: The host's configuration file ")) << Err;
}

// In the window, a refused write shows its box as it always has, and standard
// error gives the file's Linux path and the system's reason.
TEST_F(Startup, RefusedWriteIsExplainedOnStandardError) {
    Install("[System]\r\nCD_Version=5\r\n");
    EXPECT_TRUE(Start().empty());
    ASSERT_NE(FormChangeProtocol, nullptr);
    FormChangeProtocol->Show();
    chmod(IniPath().c_str(), 0444); // no write permission bit: read-only for root too
    testing::internal::CaptureStderr();
    TBoxScript Script({ClickButton("&Yes"), ClickButton("OK")});
    QTest::mouseClick(FormChangeProtocol->Button1->GetWidget(), Qt::LeftButton);
    std::string Err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Script.GetSeen().size(), 2u);
    EXPECT_EQ(Script.GetSeen()[1].Text, "Unable to write to C:\\Host\\Parmolet.ini.");
    EXPECT_EQ(Err, "flprotocol: Unable to write to C:\\Host\\Parmolet.ini (" +
                       Prefix.GetDir().File("dosdevices/c:/Host/Parmolet.ini") +
                       "): Permission denied.\n");
    chmod(IniPath().c_str(), 0644);
    FormChangeProtocol->Close();
}

TEST_F(Startup, SupportedHostGetsTheWindow) {
    Install("[System]\r\nCD_Version=5\r\n[Freshlane]\r\nProtocol=http\r\n");
    EXPECT_TRUE(Start().empty());
    ASSERT_NE(FormChangeProtocol, nullptr);
    EXPECT_EQ(FormChangeProtocol->Edit2->GetText(), "http");
}

// A prefix that Wine refuses (a relative WINEPREFIX or HOME, another user's
// prefix) is said in a plain box and ends the run with exit code 1, before
// anything in it is read.
TEST_F(Startup, RefusedPrefixIsReportedInAPlainBox) {
    RegisterHost();
    TTempDir Theirs;
    bool Root = geteuid() == 0;
    if (Root) {
        ASSERT_EQ(chown(Theirs.GetPath().c_str(), 65534, 65534), 0);
    }
    struct TCase {
        const char* Prefix;
        const char* Home;
        std::string Text;
    };
    std::vector<TCase> Cases = {
        {"Games/halvora", nullptr,
         "The Wine prefix \"Games/halvora\" given in WINEPREFIX is not an absolute path."},
        {nullptr, "relhome", "The home folder \"relhome\" given in HOME is not an absolute path."}};
    if (Root)
        Cases.push_back({Theirs.GetPath().c_str(), nullptr,
                         "The Wine prefix " + Theirs.GetPath().string() + " belongs to "});
    for (const TCase& Case : Cases) {
        TScopedEnv Variable("WINEPREFIX", Case.Prefix);
        TScopedEnv Home("HOME", Case.Home ? Case.Home : std::getenv("HOME"));
        TBoxScript Script({PressKey(Qt::Key_Return)});
        int ExitCode = 0;
        EXPECT_FALSE(SettlePrefix(ExitCode));
        EXPECT_EQ(ExitCode, 1);
        ASSERT_EQ(Script.GetSeen().size(), 1u);
        EXPECT_EQ(Script.GetSeen()[0].Caption, "FL Protocol");
        EXPECT_TRUE(Script.GetSeen()[0].Text.toStdString().starts_with(Case.Text))
            << Script.GetSeen()[0].Text.toStdString();
        EXPECT_EQ(Script.GetSeen()[0].Icon, QMessageBox::NoIcon);
        EXPECT_TRUE(HostServerPath.empty());
    }
}

TEST_F(Startup, ClosingTheMainFormEndsTheApplication) {
    Install("[System]\r\nCD_Version=5\r\n");
    Start();
    TForm* Main = Application->GetMainForm();
    ASSERT_NE(Main, nullptr);
    Main->Show();
    EXPECT_FALSE(Application->GetTerminated());
    Main->GetWidget()->close(); // as the frame's close button does
    EXPECT_TRUE(Application->GetTerminated());
}

} // namespace
