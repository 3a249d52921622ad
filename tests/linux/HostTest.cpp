/*
 * Tests the host lookup and the rules for its configuration file inside a temporary Wine prefix
 * given by THostPrefixTest. HostInstalled reads ServerPath from the prefix's system registry into
 * HostServerPath, and HostConfigFileName joins it with the ini name. The version and protocol
 * calls then read and edit that file under drive C. Each fixture test writes the registry, calls
 * HostInstalled, then drives the later calls. A replace hook lets one test save the file like
 * another program during StoreProtocol, and the HostSamples tests use registry files from a
 * samples folder when it is there.
 */
#include "host/HostProduct.h"
#include "platform/files/linux/FileReplace.h"
#include "platform/profile/IniFiles.h"
#include "platform/registry/Registry.h"
#include "tests/HostCases.h"
#include "tests/linux/HostPrefix.h"
#include "tests/linux/ScopedCodePage.h"
#include "tests/linux/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

namespace {

using Host = THostPrefixTest;

TEST_F(Host, InstalledWhenTheKeyHasAServerPath) {
    RegisterHost("\"C:\\\\Host\"");
    EXPECT_TRUE(HostInstalled());
    // The registry file's doubled backslashes are read back as single ones.
    EXPECT_EQ(HostServerPath, "C:\\Host");
    EXPECT_EQ(HostConfigFileName(), "C:\\Host\\Parmolet.ini");
}

TEST_F(Host, TrailingSeparatorIsJoinedAsItIs) {
    RegisterHost("\"C:\\\\Host\\\\\"");
    WriteBytes(IniPath(), "[System]\r\nCD_Version=5\r\n");
    ASSERT_TRUE(HostInstalled());
    // The trailing backslash is not trimmed, so the joined name holds two, yet the version check
    // still finds the file through it.
    EXPECT_EQ(HostConfigFileName(), "C:\\Host\\\\Parmolet.ini");
    EXPECT_TRUE(HostVersionSupported());
}

TEST_F(Host, NotInstalledWithoutKeyOrServerPath) {
    EXPECT_FALSE(HostInstalled());
    EXPECT_EQ(HostServerPath, "");
    RegisterHost("\"\"");
    EXPECT_FALSE(HostInstalled());
    // A key without a ServerPath value does not count as installed either.
    WriteBytes(Prefix.SystemReg(),
               RegistryText("[Software\\\\Korvane\\\\OBRX4]\n\"Other\"=\"x\"\n"));
    EXPECT_FALSE(HostInstalled());
}

// Looked up by an unprivileged user, since root may read a file without
// permission bits.
TEST_F(Host, ReadOnlyRegistryStillFindsTheHost) {
    RegisterHost("\"C:\\\\Host\"");
    chmod(Prefix.SystemReg().c_str(), 0444);
    EXPECT_TRUE(HostInstalled());
    // The prefix folder is opened so the unprivileged user can reach the registry. A 0000 file
    // must then yield no host (Result 1).
    chmod(Prefix.GetDir().GetPath().c_str(), 0755);
    for (auto [Mode, Found] : {std::pair{0444, true}, std::pair{0000, false}}) {
        chmod(Prefix.SystemReg().c_str(), Mode);
        int Result = AsUnprivilegedUser([] { return HostInstalled(); });
        if (Result == 3)
            GTEST_SKIP() << "cannot become an unprivileged user here to be refused reading";
        EXPECT_EQ(Result, Found ? 0 : 1) << "mode " << std::oct << Mode;
    }
}

// A ServerPath that would name a folder of wherever the program runs is
// refused, with a sentence naming it, before any file is looked at.
TEST_F(Host, ServerPathMustBeAnAbsoluteWindowsPath) {
    // ExpectServerPathRule supplies each path to try, and the lambda writes it in the registry
    // file's spelling.
    ExpectServerPathRule([this](const std::string& Path) {
        // The registry file doubles each backslash of a string.
        std::string Data = "\"";
        for (char C : Path)
            Data += C == '\\' ? std::string("\\\\") : std::string(1, C);
        RegisterHost(Data + "\"");
    });
}

TEST_F(Host, ServerPathOfAnotherTypeRaises) {
    // A dword ServerPath makes HostInstalled raise instead of reporting no host.
    RegisterHost("dword:00000005");
    EXPECT_THROW(HostInstalled(), ERegistryException);
}

TEST_F(Host, VersionGate) {
    RegisterHost("\"C:\\\\Host\"");
    ASSERT_TRUE(HostInstalled());
    EXPECT_FALSE(HostVersionSupported()) << "no file";
    for (const TVersionCase& Case : VersionCases) {
        WriteBytes(IniPath(), std::string("[System]\r\n") + Case.Line + "\r\n");
        ASSERT_TRUE(HostInstalled()) << "a new run, for a file that was not there";
        EXPECT_EQ(HostVersionSupported(), Case.Supported) << Case.Line;
    }
}

TEST_F(Host, ProtocolReadAndChange) {
    RegisterHost("\"C:\\\\Host\"");
    const std::string Before = "[System]\r\nCD_Version=5\r\n\r\n[Freshlane]\r\nServer=upgrade."
                               "example\r\n\r\n[Z]\r\nq=1\r\n";
    WriteBytes(IniPath(), Before);
    ASSERT_TRUE(HostInstalled());
    // With no Protocol key in the section, ftp is read.
    EXPECT_EQ(ReadStoredProtocol(), "ftp");
    StoreProtocol("http");
    // Protocol is added after Server, with InitDir after it, and the blank lines and [Z] stay in
    // place.
    EXPECT_EQ(ReadBytes(IniPath()), "[System]\r\nCD_Version=5\r\n\r\n[Freshlane]\r\n"
                                    "Server=upgrade.example\r\nProtocol=http\r\n"
                                    "InitDir=korvane/oBRX\r\n\r\n[Z]\r\nq=1\r\n");
    EXPECT_EQ(ReadStoredProtocol(), "http");
    // Going back to ftp removes both keys and restores Before byte for byte. A second ftp changes
    // nothing.
    StoreProtocol("ftp");
    EXPECT_EQ(ReadBytes(IniPath()), Before);
    StoreProtocol("ftp");
    EXPECT_EQ(ReadBytes(IniPath()), Before);
}

TEST_F(Host, ChangeToHttpCreatesTheSection) {
    RegisterHost("\"C:\\\\Host\"");
    WriteBytes(IniPath(), "[System]\r\nCD_Version=5\r\n");
    ASSERT_TRUE(HostInstalled());
    StoreProtocol("http");
    // With no section yet, the section is appended at the end with both keys.
    EXPECT_EQ(ReadBytes(IniPath()), "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nProtocol=http\r\n"
                                    "InitDir=korvane/oBRX\r\n");
}

TEST_F(Host, FailedWriteStopsBeforeInitDir) {
    RegisterHost("\"C:\\\\Host\"");
    WriteBytes(IniPath(), "[System]\r\nCD_Version=5\r\n");
    ASSERT_TRUE(HostInstalled());
    chmod(IniPath().c_str(), 0444);
    try {
        StoreProtocol("http");
        FAIL() << "no exception";
    } catch (const EIniFileException& E) {
        // The message names the Windows path, not the Linux file, and the file is left without
        // InitDir too.
        EXPECT_EQ(E.GetMessage(), "Unable to write to C:\\Host\\Parmolet.ini");
    }
    EXPECT_EQ(ReadBytes(IniPath()), "[System]\r\nCD_Version=5\r\n");
    EXPECT_NO_THROW(StoreProtocol("ftp")) << "deleting absent keys writes nothing";
}

TEST_F(Host, StoredValuesOtherThanFtpMeanHttp) {
    RegisterHost("\"C:\\\\Host\"");
    WriteBytes(IniPath(), "[Freshlane]\r\nProtocol=\r\n");
    ASSERT_TRUE(HostInstalled());
    // An empty value is returned as stored, not mapped to ftp.
    EXPECT_EQ(ReadStoredProtocol(), "");
    WriteBytes(IniPath(), "[Freshlane]\r\nProtocol=FTP\r\nInitDir=x\r\n");
    EXPECT_EQ(ReadStoredProtocol(), "FTP");
    StoreProtocol("ftp");
    // Storing ftp deletes Protocol and InitDir even when the stored value is another spelling of
    // ftp, leaving the bare section header.
    EXPECT_EQ(ReadBytes(IniPath()), "[Freshlane]\r\n");
    for (const TProtocolCase& Case : ProtocolCases) {
        EXPECT_EQ(ProtocolShown(Case.Stored), Case.Shown) << '"' << Case.Stored << '"';
        EXPECT_EQ(OtherProtocol(Case.Shown), Case.Other) << '"' << Case.Stored << '"';
    }
}

// The rules given a file work on that file alone, whatever host was found;
// the forms without one work on the host's.
TEST_F(Host, RulesGivenAFileUseThatFile) {
    RegisterHost("\"C:\\\\Host\"");
    const std::string HostFile = "[System]\r\nCD_Version=5\r\n";
    WriteBytes(IniPath(), HostFile);
    ASSERT_TRUE(HostInstalled());
    // A folder given explicitly is used in place of the registry's.
    EXPECT_EQ(HostConfigFileName("D:\\Other"), "D:\\Other\\Parmolet.ini");
    const std::string Other = "C:\\Other.ini";
    const std::string OtherPath = Prefix.DriveC() + "/Other.ini";
    // With no file at that path the version read is 4.
    EXPECT_EQ(HostVersion(Other), "4") << "no file";
    WriteBytes(OtherPath, "[System]\r\nCD_Version=7\r\n");
    EXPECT_EQ(HostVersion(Other), "7");
    EXPECT_EQ(HostVersion(), "5");
    StoreProtocol(Other, "http");
    EXPECT_EQ(ReadBytes(OtherPath), "[System]\r\nCD_Version=7\r\n[Freshlane]\r\nProtocol=http\r\n"
                                    "InitDir=korvane/oBRX\r\n");
    EXPECT_EQ(ReadStoredProtocol(Other), "http");
    // The host's own file still reads ftp and is byte for byte unchanged.
    EXPECT_EQ(ReadStoredProtocol(), "ftp");
    EXPECT_EQ(ReadBytes(IniPath()), HostFile);
    StoreProtocol(Other, "ftp");
    EXPECT_EQ(ReadBytes(OtherPath), "[System]\r\nCD_Version=7\r\n[Freshlane]\r\n");
}

// Saves Bytes as the host's file the way editors do: a new file renamed over it.
void SaveByReplacing(const std::string& Path, const std::string& Bytes) {
    // The .new file is renamed over Path, so each save gives the path a new inode.
    WriteBytes(Path + ".new", Bytes);
    ASSERT_EQ(std::rename((Path + ".new").c_str(), Path.c_str()), 0);
}

// Saves counts the saves, so each saved file differs and the final content shows which save the
// edit was made on.
std::string SavedFile(const std::string& Version, const std::string& Protocol, int Saves) {
    return "[System]\r\nCD_Version=" + Version + "\r\n[Other]\r\nSaves=" + std::to_string(Saves) +
           "\r\n[Freshlane]\r\nProtocol=" + Protocol + "\r\n";
}

// Called at each replacement step. At the check before the swap it removes itself so the save
// happens only once, then saves over the file whose path Path points to.
void SaveDuringTheCheck(TReplaceStep Step, void* Path) {
    if (Step == TReplaceStep::Checking) {
        SetReplaceHook(nullptr, nullptr);
        SaveByReplacing(*static_cast<std::string*>(Path), SavedFile("5", "ftp", 4));
    }
}

// Another program saves the host's file between the gate and each step of the
// run, and once more while the switch replaces it: each step reads the file
// that is there then, and the switch is made on the other program's last save.
TEST_F(Host, FileSavedByAnotherProgramDuringTheRunIsReadAfresh) {
    RegisterHost();
    WriteBytes(IniPath(), SavedFile("4", "ftp", 0));
    ASSERT_TRUE(HostInstalled());
    // Each save lands between two calls, so each call must read the file again: version 5 passes
    // the gate although the file held 4 when HostInstalled ran.
    SaveByReplacing(IniPath(), SavedFile("5", "ftp", 1));
    EXPECT_TRUE(HostVersionSupported());
    SaveByReplacing(IniPath(), SavedFile("5", "HTTP", 2));
    EXPECT_EQ(ReadStoredProtocol(), "HTTP");
    SaveByReplacing(IniPath(), SavedFile("5", "ftp", 3));
    std::string Path = IniPath();
    SetReplaceHook(SaveDuringTheCheck, &Path);
    StoreProtocol("http");
    SetReplaceHook(nullptr, nullptr);
    // Save 4, made during the check, is what the file holds, with the edit applied on top of it.
    EXPECT_EQ(ReadBytes(IniPath()), "[System]\r\nCD_Version=5\r\n[Other]\r\nSaves=4\r\n"
                                    "[Freshlane]\r\nProtocol=http\r\nInitDir=korvane/oBRX\r\n");
}

// Real registry files from Wine prefixes, with the host key added in the
// view a 32-bit program has of each.
TEST(HostSamples, HostKeyIsFoundAmongRealKeys) {
    // Without the folder, SKIP_UNLESS_SAMPLES_ASKED skips the test unless samples were asked for.
    std::filesystem::path Folder = std::filesystem::path(FLP_SAMPLES_DIR) / "reg";
    if (!std::filesystem::is_directory(Folder))
        SKIP_UNLESS_SAMPLES_ASKED("no samples at " << Folder);
    for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
        SCOPED_TRACE(Entry.path().filename().string());
        TTempPrefix Prefix;
        std::string Text = ReadBytes(Entry.path().string());
        // A 64-bit prefix's registry has the #arch=win64 line, and a 32-bit program sees its keys
        // under Wow6432Node, so the key is added there.
        bool Win64 = Text.find("\n#arch=win64") != std::string::npos;
        std::string Key = Win64 ? "[Software\\\\Wow6432Node\\\\Korvane\\\\OBRX4] 1660365260\n"
                                : "[Software\\\\Korvane\\\\OBRX4] 1660365260\n";
        // Inserted before the first section starting past the file's midpoint, so the key sits
        // among real keys rather than at either end.
        size_t Middle = Text.find("\n[", Text.size() / 2) + 1;
        Text.insert(Middle,
                    Key + "#time=1d8a\n\"ServerPath\"=\"C:\\\\Program Files\\\\Halvora\"\n\n");
        WriteBytes(Prefix.SystemReg(), Text);
        // No fixture clears HostServerPath here, so it is cleared around each file.
        HostServerPath.clear();
        EXPECT_TRUE(HostInstalled());
        EXPECT_EQ(HostServerPath, "C:\\Program Files\\Halvora");
        HostServerPath.clear();
    }
}

TEST(HostSamples, CjkValueNamesReadInTheirCodePage) {
    std::filesystem::path File = std::filesystem::path(FLP_SAMPLES_DIR) / "reg" /
                                 "wszqkzqk_wszqkzqk-deepin-wine-tim-arch_system.reg";
    if (!std::filesystem::exists(File))
        SKIP_UNLESS_SAMPLES_ASKED("no sample at " << File);
    TTempPrefix Prefix;
    std::filesystem::copy_file(File, Prefix.SystemReg());
    // The code page is held for this scope so the value name's bytes are read in it.
    TScopedCodePage Page(936);
    TRegistry Registry(KEY_READ);
    ASSERT_TRUE(Registry.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", false));
    EXPECT_EQ(Registry.ReadString("\xCB\xCE\xCC\xE5 (TrueType)"),
              "Z:\\usr\\share\\fonts\\TTF\\SIMSUN.ttf");
}

} // namespace
