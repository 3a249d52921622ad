// The host's rules over the system's own registry and profile functions: the
// same rules the Linux stand-ins are held to, on the real services.
#include "host/HostGate.h"
#include "host/HostProduct.h"
#include "host/HostSwitch.h"
#include "platform/profile/IniFiles.h"
#include "platform/registry/Registry.h"
#include "tests/HostCases.h"
#include "tests/win32/WindowsFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

const char HostKey[] = "Software\\Korvane\\OBRX4";

class WindowsHost : public ::testing::Test {
protected:
    void SetUp() override { DeleteMachineKey(HostKey); }
    void TearDown() override { DeleteMachineKey(HostKey); }
    void SetServerPath(const std::string& Path) {
        SetMachineValue(HostKey, "ServerPath", REG_SZ, Path + '\0');
    }
    TScratchFolder Folder;
};

TEST_F(WindowsHost, InstalledOnlyWithAnAbsoluteServerPath) {
    EXPECT_FALSE(HostInstalled()) << "no key";
    SetMachineValue(HostKey, "Other", REG_SZ, std::string("x", 2));
    EXPECT_FALSE(HostInstalled()) << "no ServerPath";
    SetServerPath("");
    EXPECT_FALSE(HostInstalled()) << "an empty ServerPath";
    SetServerPath(Folder.Name());
    ASSERT_TRUE(HostInstalled());
    EXPECT_EQ(HostServerPath, Folder.Name());
    EXPECT_EQ(HostConfigFileName(), Folder.Name() + "\\Parmolet.ini");
    // A relative or drive-relative path would name a file of the current folder.
    ExpectServerPathRule([this](const std::string& Path) { SetServerPath(Path); });
    SetMachineValue(HostKey, "ServerPath", REG_DWORD, std::string("\5\0\0\0", 4));
    try {
        HostInstalled();
        ADD_FAILURE() << "a number was taken for a path";
    } catch (const ERegistryException& E) {
        EXPECT_EQ(E.GetMessage(), "Invalid data type for 'ServerPath'");
    }
}

TEST_F(WindowsHost, GateOpensTheFileAndReadsTheVersion) {
    SetServerPath(Folder.Name());
    THostGate Gate = PassHostGate();
    EXPECT_EQ(Gate.Fault, THostFault::NoConfigFile) << "no file: never the default taken";
    EXPECT_NE(Gate.Reason.find("cannot be read: "), std::string::npos) << Gate.Reason;
    EXPECT_FALSE(Gate.ConfigPath) << "no Linux path on Windows";
    for (const TVersionCase& Case : VersionCases) {
        ASSERT_TRUE(WriteBytes(Folder.Path("Parmolet.ini"),
                               std::string("[System]\r\n") + Case.Line + "\r\n"));
        Gate = PassHostGate();
        EXPECT_EQ(Gate.Fault, Case.Supported ? THostFault::None : THostFault::TooOld) << Case.Line;
        EXPECT_EQ(Gate.ConfigFile, Folder.Path("Parmolet.ini"));
    }
    // The version is the [System] section's alone.
    ASSERT_TRUE(WriteBytes(Folder.Path("Parmolet.ini"), "[Other]\r\nCD_Version=5\r\n"));
    EXPECT_EQ(PassHostGate().Fault, THostFault::TooOld);
    // No version is none, never the "4" it reads as.
    EXPECT_FALSE(PassHostGate().Version);
    EXPECT_NE(PassHostGate().Reason.find("holds no CD_Version in [System]"), std::string::npos);
    // A ServerPath that makes too long a Windows path is refused, never read:
    // the file cannot be read, whether or not it is there.
    SetServerPath(Folder.Name() + "\\" + std::string(250, 'x'));
    Gate = PassHostGate();
    EXPECT_EQ(Gate.Fault, THostFault::ConfigUnreadable);
    EXPECT_NE(Gate.Reason.find("longer than a Windows path"), std::string::npos) << Gate.Reason;
    // A folder that the ANSI code page cannot name (no page has a Tibetan
    // letter) is never taken for the one its '?' would name.
    SetMachineText(HostKey, L"ServerPath", L"C:\\\x0f00");
    Gate = PassHostGate();
    EXPECT_EQ(Gate.Fault, THostFault::ConfigUnreadable);
    EXPECT_NE(Gate.Reason.find("\xE0\xBC\x80\\Parmolet.ini cannot be read: its name has characters "
                               "that the ANSI code page "),
              std::string::npos)
        << Gate.Reason;
    EXPECT_NE(Gate.Reason.find("(this program would read it as C:\\?\\Parmolet.ini). Set the "
                               "system locale"),
              std::string::npos)
        << Gate.Reason;
}

TEST_F(WindowsHost, SwitchSettlesBothKeysAndKeepsTheRest) {
    const std::string File = Folder.Path("Parmolet.ini");
    ASSERT_TRUE(WriteBytes(File, "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nUser=a\r\n"));
    TSwitch Result = SettleBothKeys(File, "http");
    EXPECT_TRUE(Result.Changed);
    EXPECT_EQ(ReadStoredKeys(File), (TStoredKeys{"http", "korvane/oBRX"}));
    EXPECT_EQ(ReadStoredProtocol(File), "http");
    EXPECT_FALSE(SettleBothKeys(File, "http").Changed);
    // A dry run changes nothing.
    EXPECT_TRUE(SettleBothKeys(File, "ftp", true).Changed);
    EXPECT_EQ(ReadStoredKeys(File), (TStoredKeys{"http", "korvane/oBRX"}));
    EXPECT_TRUE(SettleBothKeys(File, "ftp").Changed);
    EXPECT_EQ(ReadStoredKeys(File), TStoredKeys{});
    EXPECT_EQ(ReadStoredProtocol(File), "ftp");
    EXPECT_EQ(TIniFile(File).ReadString("Freshlane", "User", ""), "a");
    // The window's way: the two writes, and the two deletes.
    StoreProtocol(File, "http");
    EXPECT_EQ(ReadStoredKeys(File), (TStoredKeys{"http", "korvane/oBRX"}));
    StoreProtocol(File, "ftp");
    StoreProtocol(File, "ftp"); // deletes of absent keys raise nothing
    EXPECT_EQ(ReadStoredKeys(File), TStoredKeys{});
    EXPECT_EQ(FolderEntries(Folder.Name()), "Parmolet.ini");
}

// The file's name is joined to ServerPath as it is, and a stored value other
// than exactly "ftp" means http.
// A refused write of a file under a folder that only administrators change
// says what to do; elsewhere the system's reason is the whole story.
TEST_F(WindowsHost, RefusedWriteUnderProgramFilesSaysToRunElevated) {
    const char* ProgramFiles = std::getenv("ProgramFiles");
    ASSERT_NE(ProgramFiles, nullptr);
    const std::string Elevated = "Run it from an elevated prompt (\"Run as administrator\")";
    THostGate Gate;
    for (const std::string& Place :
         {std::string(ProgramFiles), std::string(ProgramFiles) + "\\", Folder.Name()}) {
        Gate.ConfigFile = Place + (Place.ends_with('\\') ? "" : "\\") + "Halvora\\Parmolet.ini";
        std::string Text =
            WriteFailureText(UnableToWriteMessage(Gate.ConfigFile), Gate, "Access denied");
        EXPECT_TRUE(Text.starts_with("Unable to write to " + Gate.ConfigFile + ": Access denied."))
            << Text;
        EXPECT_EQ(Text.find(Elevated) != std::string::npos, Place != Folder.Name()) << Text;
    }
    // Only the folder itself, never one whose name starts with it.
    Gate.ConfigFile = std::string(ProgramFiles) + "Old\\Parmolet.ini";
    EXPECT_EQ(WriteFailureText(UnableToWriteMessage(Gate.ConfigFile), Gate, "Access denied")
                  .find(Elevated),
              std::string::npos);
}

TEST_F(WindowsHost, FileNameAndProtocolShown) {
    EXPECT_EQ(HostConfigFileName("C:\\Host\\"), "C:\\Host\\\\Parmolet.ini");
    EXPECT_EQ(HostConfigFileName("D:\\Other"), "D:\\Other\\Parmolet.ini");
    for (const TProtocolCase& Case : ProtocolCases) {
        EXPECT_EQ(ProtocolShown(Case.Stored), Case.Shown) << '"' << Case.Stored << '"';
        EXPECT_EQ(OtherProtocol(Case.Shown), Case.Other) << '"' << Case.Stored << '"';
    }
}

} // namespace
