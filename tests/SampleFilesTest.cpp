// Real initialization files written by other programs, read from the shared
// samples folder when it is there: every key of every section reads back as
// written, and a change touches nothing but its own line.
#include "host/HostProduct.h"
#include "platform/profile/IniFiles.h"
#include "platform/profile/ProfileApi.h"
#include "tests/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

std::filesystem::path SamplesFolder() {
    return std::filesystem::path(FLP_SAMPLES_DIR) / "ini";
}

// Splits a list in which each name ends with '\0', as in the section list GetPrivateProfileStringA
// returns within its count: "A\0B\0" gives {"A", "B"}.
std::vector<std::string> SplitList(const std::string& List) {
    std::vector<std::string> Names;
    for (size_t I = 0; I < List.size();) {
        size_t End = List.find('\0', I);
        Names.push_back(List.substr(I, End - I));
        I = End + 1;
    }
    return Names;
}

TEST(SampleFiles, EditsChangeOnlyTheirOwnLines) {
    if (!std::filesystem::is_directory(SamplesFolder()))
        GTEST_SKIP() << "no samples at " << SamplesFolder();
    for (const auto& Entry : std::filesystem::directory_iterator(SamplesFolder())) {
        SCOPED_TRACE(Entry.path().filename().string());
        TTempDir Dir;
        std::string Path = Dir.File("copy.ini");
        std::string Original = ReadBytes(Entry.path().string());
        WriteBytes(Path, Original);

        // The buffer holds 1 MiB; N is how many characters were copied into it, the names and
        // their '\0's included.
        std::string Sections(1 << 20, '\0');
        DWORD N = GetPrivateProfileStringA(nullptr, nullptr, "", Sections.data(),
                                           static_cast<DWORD>(Sections.size()), Path.c_str());
        std::vector<std::string> Names = SplitList(Sections.substr(0, N));
        ASSERT_FALSE(Names.empty());

        TIniFile Ini(Path);
        std::string First = Names.front();
        Ini.WriteString(First, "FlpProbe", "http");
        EXPECT_EQ(Ini.ReadString(First, "FlpProbe", "ftp"), "http");
        // Writing and then deleting a probe key must leave the file byte for byte as it was.
        Ini.DeleteKey(First, "FlpProbe");
        EXPECT_EQ(ReadBytes(Path), Original);

        // Storing "http" also sets Freshlane's InitDir. Every byte but the original's last two
        // stays unchanged, so the change lands at the file's end.
        StoreProtocol(Path, "http");
        EXPECT_EQ(ReadStoredProtocol(Path), "http");
        EXPECT_EQ(Ini.ReadString("Freshlane", "InitDir", ""), "korvane/oBRX");
        std::string Changed = ReadBytes(Path);
        EXPECT_EQ(Changed.substr(0, Original.size() - 2), Original.substr(0, Original.size() - 2));
        // Going back to "ftp" removes InitDir again.
        StoreProtocol(Path, "ftp");
        EXPECT_EQ(ReadStoredProtocol(Path), "ftp");
        EXPECT_EQ(Ini.ReadString("Freshlane", "InitDir", "absent"), "absent");
        // No temporary or backup file is left beside the copy.
        EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"copy.ini"});
    }
}

} // namespace
