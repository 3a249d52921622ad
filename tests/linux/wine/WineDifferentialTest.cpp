// Wine as the oracle: the same files are read and switched once through
// Wine's own profile functions (the oracle program, run under wine) and once
// through this project's, and what Wine then reads must agree.
//
// Run by run-wine-differential.sh, which builds the oracle, makes a throwaway
// prefix and sets FLP_WINE_ORACLE (the oracle's path) and WINEPREFIX.
#include "platform/profile/ProfileApi.h"
#include "platform/text/CodePage.h"
#include "tests/linux/TestSupport.h"
#include "tests/linux/wine/WineCorpus.h"
#include "tests/linux/wine/WineOracle.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <span>
#include <sstream>

namespace {

constexpr DWORD BigBuffer = 1 << 17; // as the oracle's
constexpr DWORD UtilityBuffer = 2048;
const char* const Absent = "\x01";

// One question put to both sides: a read through a buffer of Size.
struct TQuestion {
    std::string File;
    std::string Section;
    std::string Key;
    std::string Default;
    DWORD Size;
};

std::string ReadOp(const TQuestion& Q) {
    return "read:" + std::to_string(Q.Size) + ":" + Hex(Q.File) + ":" + Hex(Q.Section) + ":" +
           Hex(Q.Key) + ":" + Hex(Q.Default);
}

// The oracle's answer to a read: the count, then the bytes and their NUL.
std::string ProjectRead(const TQuestion& Q) {
    std::string Buffer(Q.Size, '\0');
    DWORD N = GetPrivateProfileStringA(Q.Section.c_str(), Q.Key.c_str(), Q.Default.c_str(),
                                       Buffer.data(), Q.Size, Q.File.c_str());
    std::string Shown = N < Q.Size ? Hex(std::string_view(Buffer).substr(0, N + 1)) : ".";
    return std::to_string(N) + " " + Shown;
}

std::string WriteOp(const std::string& File, const char* Section, const char* Key,
                    const char* Value) {
    return "write:" + Hex(File) + ":" + HexOrNull(Section) + ":" + HexOrNull(Key) + ":" +
           HexOrNull(Value);
}

// The utility's two switches, as the window performs them.
struct TSwitchStep {
    const char* Key;
    const char* Value;
};
const TSwitchStep ToHttp[] = {{"Protocol", "http"}, {"InitDir", "korvane/oBRX"}};
const TSwitchStep ToFtp[] = {{"Protocol", nullptr}, {"InitDir", nullptr}};

// A dump as the oracle prints it: "s NAME", "k NAME VALUE" lines, then "end".
struct TDump {
    std::vector<std::string> Lines;
};

TDump TakeDump(const std::vector<std::string>& Lines, size_t& At) {
    TDump Dump;
    while (At < Lines.size() && Lines[At] != "end")
        Dump.Lines.push_back(Lines[At++]);
    ++At;
    return Dump;
}

// Printable, and short: long names and values are cut.
std::string Shown(std::string_view Bytes) {
    return ::Shown(Bytes, 80);
}

class WineDifferential : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("FLP_WINE_ORACLE") || !std::getenv("WINEPREFIX"))
            GTEST_SKIP() << "FLP_WINE_ORACLE and WINEPREFIX are set by run-wine-differential.sh";
    }
};

TEST_F(WineDifferential, WineReadsWhatTheProjectReadsAndWrites) {
    std::string Prefix = std::getenv("WINEPREFIX");
    std::string Folder = Prefix + "/drive_c/flp-diff";
    std::string WindowsFolder = "C:\\flp-diff";
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);

    std::vector<std::string> Acp = RunOracle(Folder, WindowsFolder, "acp.txt", {"acp"});
    ASSERT_EQ(Acp.size(), 1u) << "the oracle did not run";
    SetAnsiCodePage(std::stoi(Acp[0]));
    const char* Samples = std::getenv("FLP_SAMPLES");
    std::vector<TCorpusFile> Corpus = BuildWineCorpus(Samples ? Samples : "");

    // Each input in six copies: read as it is, switched by Wine and by the
    // project, to http and to ftp, and rewritten by Wine with no change.
    enum { Original, WineHttp, WineFtp, OwnHttp, OwnFtp, WineRewrite, Copies };
    const char* const Suffix[Copies] = {"o", "wh", "wf", "ph", "pf", "wn"};
    auto WinName = [&](size_t I, int Copy) {
        return WindowsFolder + "\\" + std::to_string(I) + Suffix[Copy] + ".ini";
    };
    std::vector<std::string> First;
    std::vector<std::string> OwnWrites;
    for (size_t I = 0; I < Corpus.size(); ++I) {
        for (int Copy = 0; Copy < Copies; ++Copy)
            WriteBytes(Folder + "/" + std::to_string(I) + Suffix[Copy] + ".ini", Corpus[I].Bytes);
        First.push_back("dump:" + Hex(WinName(I, Original)));
        for (auto [Copy, Steps] :
             {std::pair{WineHttp, std::span(ToHttp)}, std::pair{WineFtp, std::span(ToFtp)}})
            for (const TSwitchStep& Step : Steps)
                First.push_back(WriteOp(WinName(I, Copy), "Freshlane", Step.Key, Step.Value));
        First.push_back(WriteOp(WinName(I, WineRewrite), "FlpRewrite", "k", "1"));
        First.push_back(WriteOp(WinName(I, WineRewrite), "FlpRewrite", nullptr, nullptr));
        for (auto [Copy, Steps] :
             {std::pair{OwnHttp, std::span(ToHttp)}, std::pair{OwnFtp, std::span(ToFtp)}})
            for (const TSwitchStep& Step : Steps)
                OwnWrites.push_back(std::to_string(WritePrivateProfileStringA(
                    "Freshlane", Step.Key, Step.Value, WinName(I, Copy).c_str())));
    }
    // The utility's own questions, and the path spellings, in the first run too.
    std::vector<TQuestion> Questions;
    for (size_t I = 0; I < Corpus.size(); ++I) {
        Questions.push_back({WinName(I, Original), "System", "CD_Version", "4", UtilityBuffer});
        Questions.push_back({WinName(I, Original), "Freshlane", "Protocol", "ftp", UtilityBuffer});
    }
    std::filesystem::create_directories(Folder + "/Halvora");
    WriteBytes(Folder + "/Halvora/Parmolet.ini", "[System]\r\nCD_Version=5\r\n");
    for (const std::string& Spelling : PathSpellings(WindowsFolder))
        Questions.push_back({Spelling, "System", "CD_Version", "4", UtilityBuffer});
    for (const TQuestion& Q : Questions)
        First.push_back(ReadOp(Q));

    std::vector<std::string> Answers = RunOracle(Folder, WindowsFolder, "first.txt", First);
    size_t At = 0;
    size_t ReadsCompared = 0;
    size_t SwitchesCompared = 0;
    size_t Differences = 0;
    size_t Unfaithful = 0;
    auto Differ = [&](const std::string& What) {
        ++Differences;
        ADD_FAILURE() << What;
    };
    std::vector<std::string> WineWrites;
    for (size_t I = 0; I < Corpus.size(); ++I) {
        TDump Dump = TakeDump(Answers, At);
        std::string Section;
        for (const std::string& Line : Dump.Lines) {
            std::istringstream In(Line);
            std::string Kind, Name, Value;
            In >> Kind >> Name >> Value;
            if (Kind == "s") {
                Section = FromHex(Name);
                continue;
            }
            TQuestion Q{WinName(I, Original), Section, FromHex(Name), Absent, BigBuffer};
            std::string Own = ProjectRead(Q);
            std::string Wine = std::to_string(FromHex(Value).size()) + " " +
                               Hex(FromHex(Value) + std::string(1, '\0'));
            ++ReadsCompared;
            if (Own != Wine)
                Differ(Corpus[I].Name + ": [" + Shown(Section) + "] " + Shown(Q.Key) +
                       ": Wine reads " + Shown(FromHex(Value)) + ", the project " + Own);
        }
        for (int K = 0; K < 6 && At < Answers.size(); ++K)
            WineWrites.push_back(Answers[At++]);
    }
    for (const TQuestion& Q : Questions) {
        std::string Wine = At < Answers.size() ? Answers[At++] : "missing";
        std::string Own = ProjectRead(Q);
        ++ReadsCompared;
        if (Own != Wine)
            Differ(Shown(Q.File) + ": [" + Q.Section + "] " + Q.Key + ": Wine answers " + Wine +
                   ", the project " + Own);
    }
    ASSERT_EQ(WineWrites.size(), OwnWrites.size() / 4 * 6);

    // The second run reads every result afresh, in a new process.
    std::vector<std::string> Second;
    for (size_t I = 0; I < Corpus.size(); ++I)
        for (int Copy : {WineHttp, OwnHttp, WineFtp, OwnFtp, Original, WineRewrite}) {
            Second.push_back("dump:" + Hex(WinName(I, Copy)));
            Second.push_back(
                ReadOp({WinName(I, Copy), "System", "CD_Version", "4", UtilityBuffer}));
            Second.push_back(
                ReadOp({WinName(I, Copy), "Freshlane", "Protocol", "ftp", UtilityBuffer}));
        }
    Answers = RunOracle(Folder, WindowsFolder, "second.txt", Second);
    At = 0;
    for (size_t I = 0; I < Corpus.size(); ++I) {
        std::map<int, std::vector<std::string>> Read;
        for (int Copy : {WineHttp, OwnHttp, WineFtp, OwnFtp, Original, WineRewrite}) {
            Read[Copy] = TakeDump(Answers, At).Lines;
            for (int K = 0; K < 2; ++K)
                Read[Copy].push_back(At < Answers.size() ? Answers[At++] : "missing");
        }
        // Where Wine's own rewrite of the file, changing nothing, already
        // changes what it reads, its switch cannot be the measure for keys
        // outside the change (the project leaves those bytes as they were):
        // only the utility's own questions are compared.
        if (Read[Original] != Read[WineRewrite]) {
            ++Unfaithful;
            for (int Copy : {WineHttp, OwnHttp, WineFtp, OwnFtp})
                Read[Copy].erase(Read[Copy].begin(), Read[Copy].end() - 2);
        }
        for (auto [Wine, Own, Target] :
             {std::tuple{WineHttp, OwnHttp, "http"}, std::tuple{WineFtp, OwnFtp, "ftp"}}) {
            ++SwitchesCompared;
            // The utility looks at what a write returns, never at a delete's.
            bool SameResults = Wine == WineFtp || (WineWrites[6 * I] == OwnWrites[4 * I] &&
                                                   WineWrites[6 * I + 1] == OwnWrites[4 * I + 1]);
            if (Read[Wine] != Read[Own] || !SameResults) {
                std::string Lines;
                for (size_t L = 0; L < std::max(Read[Wine].size(), Read[Own].size()); ++L) {
                    std::string A = L < Read[Wine].size() ? Read[Wine][L] : "";
                    std::string B = L < Read[Own].size() ? Read[Own][L] : "";
                    if (A != B)
                        Lines += "\n  Wine's switch: " + A + "\n  the project's: " + B;
                }
                Differ(Corpus[I].Name + ": after the switch to " + Target +
                       ", Wine reads something else" + Lines);
            }
        }
    }

    std::printf("wine differential: %zu files, %zu reads compared, %zu switch results compared "
                "(those of %zu files on the utility's keys only, as Wine's own rewrite of them "
                "changes what it reads), %zu differences\n",
                Corpus.size(), ReadsCompared, SwitchesCompared, Unfaithful, Differences);
    EXPECT_EQ(Differences, 0u);
    std::filesystem::remove_all(Folder);
}

} // namespace
