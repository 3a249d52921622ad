// The Windows backends over the system's own services: TRegistry over
// advapi32, with keys that the prefix's set-up made with "wine reg add"
// (wine-prefix.sh), and TIniFile over kernel32's profile functions.
#include "platform/profile/IniFiles.h"
#include "platform/registry/Registry.h"
#include "tests/win32/WindowsFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The registry: what each key that the set-up made reads as.
TEST(WindowsRegistry, KeysAndValuesAsTheSystemHasThem) {
    struct TCase {
        const char* Key;
        bool Opens;
        std::optional<std::string> Value; // nothing: ReadString raises
    };
    const TCase Cases[] = {
        {"\\Software\\FlpTest\\Absent", false, ""},
        {"\\Software\\FlpTest\\Text", true, "C:\\Halvora"},
        {"\\Software\\FlpTest\\Empty", true, ""},
        {"\\Software\\FlpTest\\NoValue", true, ""},
        {"\\Software\\FlpTest\\Number", true, std::nullopt},
        {"\\Software\\FlpTest\\Expand", true, "%SystemDrive%\\Halvora"},
        // The program reads the 32-bit view: a key only in the 64-bit one is
        // not there, one only in the 32-bit one is (a 32-bit prefix has the
        // one view, which holds both).
        {"\\Software\\FlpTest\\Only64", std::getenv("FLP_WINE_ARCH") == std::string("win32"), "64"},
        {"\\Software\\FlpTest\\Only32", true, "32"},
    };
    for (const TCase& Case : Cases) {
        TRegistry Registry(KEY_READ);
        Registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_EQ(Registry.OpenKey(Case.Key, false), Case.Opens) << Case.Key;
        if (!Case.Opens)
            continue;
        if (!Case.Value) {
            try {
                Registry.ReadString("Value");
                ADD_FAILURE() << Case.Key << ": no exception";
            } catch (const ERegistryException& E) {
                EXPECT_EQ(E.GetMessage(), "Invalid data type for 'Value'") << Case.Key;
            }
        } else {
            EXPECT_EQ(Registry.ReadString("Value"), *Case.Value) << Case.Key;
        }
        Registry.CloseKey();
    }
}

// The profile functions: reads with their defaults, a write, a delete.
TEST(WindowsProfile, ReadsWritesAndDeletes) {
    TScratchFolder Folder;
    const std::string File = Folder.Path("Parmolet.ini");
    {
        TIniFile Ini(File);
        EXPECT_EQ(Ini.ReadString("System", "CD_Version", "4"), "4") << "no file";
        EXPECT_EQ(Ini.ReadValue("Freshlane", "Protocol"), std::nullopt);
    }
    ASSERT_TRUE(WriteBytes(File, "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nUser=a\r\n"));
    {
        TIniFile Ini(File);
        EXPECT_EQ(Ini.ReadString("System", "CD_Version", "4"), "5");
        EXPECT_EQ(Ini.ReadString("System", "Other", "4"), "4") << "no key";
        EXPECT_EQ(Ini.ReadString("Nowhere", "CD_Version", "4"), "4") << "no section";
        Ini.WriteString("Freshlane", "Protocol", "http");
        EXPECT_EQ(Ini.ReadValue("Freshlane", "Protocol"), "http");
        Ini.DeleteKey("Freshlane", "Protocol");
        EXPECT_EQ(Ini.ReadValue("Freshlane", "Protocol"), std::nullopt);
        Ini.DeleteKey("Freshlane", "Protocol"); // an absent key: nothing raised
        EXPECT_EQ(Ini.ReadString("Freshlane", "User", ""), "a");
    }
    // A value is read through 2048 characters: at most 2047 come back.
    ASSERT_TRUE(WriteBytes(File, "[S]\r\nK=" + std::string(3000, 'x') + "\r\n"));
    EXPECT_EQ(TIniFile(File).ReadString("S", "K", "").size(), 2047u);
}

// Both keys change in one replacement of the file, through a copy beside it
// that nothing leaves behind.
TEST(WindowsProfile, WriteKeysReplacesTheFileOnce) {
    TScratchFolder Folder;
    const std::string File = Folder.Path("Parmolet.ini");
    ASSERT_TRUE(WriteBytes(File, "[System]\r\nCD_Version=5\r\n"));
    TIniFile Ini(File);
    Ini.WriteKeys("Freshlane", {{"Protocol", "http"}, {"InitDir", "korvane/oBRX"}});
    EXPECT_EQ(Ini.ReadValue("Freshlane", "Protocol"), "http");
    EXPECT_EQ(Ini.ReadValue("Freshlane", "InitDir"), "korvane/oBRX");
    Ini.WriteKeys("Freshlane", {{"Protocol", std::nullopt}, {"InitDir", std::nullopt}});
    EXPECT_EQ(Ini.ReadValue("Freshlane", "Protocol"), std::nullopt);
    EXPECT_EQ(Ini.ReadValue("Freshlane", "InitDir"), std::nullopt);
    EXPECT_EQ(Ini.ReadString("System", "CD_Version", "4"), "5");
    EXPECT_EQ(FolderEntries(Folder.Name()), "Parmolet.ini");
}

// A write the system refuses raises with the path as it was built, and leaves
// the file as it was. Run as root, Wine writes a file whatever its mode: the
// set-up makes this one immutable (FLP_REFUSED_INI names it).
TEST(WindowsProfile, RefusedWriteRaisesWithThePathAsBuilt) {
    const char* Refused = std::getenv("FLP_REFUSED_INI");
    const std::string File = Refused ? Refused : "";
    const std::optional<std::string> Before = ReadBytes(File);
    if (!Before) {
        if (std::getenv("CI"))
            FAIL() << "no file that refuses a write (FLP_REFUSED_INI)";
        GTEST_SKIP() << "no file that refuses a write (FLP_REFUSED_INI)";
    }
    TIniFile Ini(File);
    for (bool Both : {false, true}) {
        try {
            if (Both)
                Ini.WriteKeys("Freshlane", {{"Protocol", "http"}, {"InitDir", "korvane/oBRX"}});
            else
                Ini.WriteString("Freshlane", "Protocol", "http");
            ADD_FAILURE() << "the write was let through";
        } catch (const EIniFileException& E) {
            EXPECT_EQ(E.GetMessage(), "Unable to write to " + File);
        }
        EXPECT_EQ(ReadBytes(File), Before);
    }
    std::string Folder = File.substr(0, File.rfind('\\'));
    EXPECT_EQ(FolderEntries(Folder), "Parmolet.ini") << "nothing left beside the file";
}

} // namespace
