// Several keys changed in one replacement: the file ends as the same changes
// made one call at a time leave it, and a refused replacement leaves it whole.
#include "platform/profile/linux/ProfileKeys.h"
#include "tests/linux/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using TKeys = std::vector<TProfileKey>;

// Http sets both keys, while Ftp gives each key a null string, the form that deletes a key, so the
// one-at-a-time path also goes through deletion.
const TKeys Http = {{"Protocol", "http"}, {"InitDir", "korvane/oBRX"}};
const TKeys Ftp = {{"Protocol", nullptr}, {"InitDir", nullptr}};

// The file's bytes after Keys, changed one call at a time or all at once.
std::string Changed(const TTempDir& Dir, const std::string& Before, const char* Section,
                    const TKeys& Keys, bool AtOnce) {
    // Each mode writes to its own file name, so both results exist side by side; the test's final
    // check expects exactly these two names in the folder.
    std::string Path = Dir.File(AtOnce ? "once.ini" : "each.ini");
    WriteBytes(Path, Before);
    if (AtOnce) {
        // The whole key list goes through one replacement, compared below against a separate
        // WritePrivateProfileStringA call per key.
        EXPECT_TRUE(WritePrivateProfileKeys(Section, Keys, Path.c_str()));
    } else {
        for (const TProfileKey& Key : Keys)
            EXPECT_TRUE(WritePrivateProfileStringA(Section, Key.KeyName, Key.String, Path.c_str()));
    }
    // Raw bytes are compared, so line endings, leading marker bytes and NULs must match exactly,
    // not just the values.
    return ReadBytes(Path);
}

TEST(ProfileKeys, AsTheCallsOneAtATime) {
    // The UTF-16 entry is built with an explicit length of 52 because it holds NULs; constructing
    // it from a plain pointer would stop at the first NUL.
    std::vector<std::string> Files = {
        "",
        "[System]\r\nCD_Version=5\r\n",
        "[System]\nCD_Version=5\n[Freshlane]\nServer=s\n",
        "[Freshlane]\r\nProtocol=HTTP\r\nServer=s\r\nInitDir=x\r\n",
        "[freshlane]\rinitdir = korvane/oBRX\rprotocol=ftp\r[Other]\r",
        "[Freshlane]\r\nInitDir=korvane/oBRX\r\n[Freshlane]\r\nProtocol=http\r\n",
        std::string(
            "\xFF\xFE[\0F\0r\0e\0s\0h\0l\0a\0n\0e\0]\0\r\0\n\0P\0r\0o\0t\0o\0c\0o\0l\0=\0f\0"
            "t\0p\0\r\0\n\0",
            52),
        "\xEF\xBB\xBF[Freshlane]\nProtocol=http\n",
    };
    // When the samples folder is absent, only the built-in files are checked.
    std::string Samples = FLP_SAMPLES_DIR "/ini";
    if (std::filesystem::is_directory(Samples))
        for (const auto& Entry : std::filesystem::directory_iterator(Samples))
            Files.push_back(ReadBytes(Entry.path().string()));
    TTempDir Dir;
    for (const std::string& Before : Files)
        for (const TKeys* Keys : {&Http, &Ftp})
            for (const char* Section : {"Freshlane", "System", "PHP"}) {
                std::string Label = Before.substr(0, 60) + " [" + Section + "]";
                // Each file is tried with 2 key sets in 3 sections, so the 8 built-in files alone
                // give 48 comparisons.
                EXPECT_EQ(Changed(Dir, Before, Section, *Keys, true),
                          Changed(Dir, Before, Section, *Keys, false))
                    << Label;
            }
    // No other name may remain, so a replacement that leaves a temporary file behind fails here.
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"each.ini", "once.ini"}));
}

TEST(ProfileKeys, RefusedReplacementLeavesTheFileWhole) {
    TTempDir Dir;
    const std::string Before = "[Freshlane]\r\nServer=s\r\n";
    struct TCase {
        const char* Name;
        TKeys Keys;
        const char* Section;
    };
    for (const TCase& Case : std::vector<TCase>{
             {"read-only file", Http, "Freshlane"},
             {"line break in a value", {{"Protocol", "http"}, {"InitDir", "a\nb"}}, "Freshlane"},
             {"null key", {{"Protocol", "http"}, {nullptr, "x"}}, "Freshlane"},
             {"line break in the section", Http, "Fresh\nlane"},
         }) {
        std::string Path = Dir.File("t.ini");
        // The first case leaves the file at mode 0444, so it is removed rather than rewritten
        // before the next case writes its copy.
        std::filesystem::remove(Path);
        WriteBytes(Path, Before);
        // A file without any write permission bit is read-only for root too.
        if (std::string(Case.Name) == "read-only file")
            chmod(Path.c_str(), 0444);
        EXPECT_FALSE(WritePrivateProfileKeys(Case.Section, Case.Keys, Path.c_str())) << Case.Name;
        EXPECT_EQ(ReadBytes(Path), Before) << Case.Name;
        // A refused replacement must not leave a temporary file next to the target either.
        EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"t.ini"}) << Case.Name;
    }
}

} // namespace
