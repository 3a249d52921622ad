// The command line's parsing, outcomes and exit codes on Windows, in this
// process, on a host in the system's registry: the cases that every platform
// shares, then Windows' own.
#include "app/CommandLine.h"
#include "tests/CommandLineCases.h"
#include "tests/win32/WindowsFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const char HostKey[] = "Software\\Korvane\\OBRX4";

struct TRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

// Runs the command line as flprotocol-cli.exe would with Args, its standard
// output and error going to files of Captures, and gives back what it wrote.
TRun RunHere(const std::vector<std::string>& Args, const TScratchFolder& Captures) {
    const DWORD Which[2] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const std::string Files[2] = {Captures.Path("out"), Captures.Path("err")};
    HANDLE Saved[2], Opened[2];
    for (int I = 0; I < 2; ++I) {
        Saved[I] = GetStdHandle(Which[I]);
        Opened[I] = CreateFileA(Files[I].c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Opened[I] == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "cannot make " << Files[I];
            return {};
        }
        SetStdHandle(Which[I], Opened[I]);
    }
    std::vector<std::string> Words = {"flprotocol-cli"};
    Words.insert(Words.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& Word : Words)
        Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    TRun Result;
    Result.Code = RunCommandLine(static_cast<int>(Words.size()), Argv.data());
    for (int I = 0; I < 2; ++I) {
        SetStdHandle(Which[I], Saved[I]);
        CloseHandle(Opened[I]);
    }
    Result.Out = ReadBytes(Files[0]).value_or("(none)");
    Result.Err = ReadBytes(Files[1]).value_or("(none)");
    return Result;
}

class WindowsCommandLine : public ::testing::Test {
protected:
    void SetUp() override { SetMachineValue(HostKey, "ServerPath", REG_SZ, Host.Name() + '\0'); }
    void TearDown() override { DeleteMachineKey(HostKey); }
    TScratchFolder Host, Captures;
};

TEST_F(WindowsCommandLine, OutcomesAndExitCodes) {
    const std::string File = Host.Path("Parmolet.ini");
    std::vector<TCommandCase> Cases = PortableCommandCases("flprotocol-cli", File);
    Cases.insert(
        Cases.end(),
        {
            // No --list-prefixes to name, where there are no Wine prefixes.
            {{"--status", "--set=ftp"},
             CommandVersion5,
             2,
             "",
             "flprotocol-cli: Give only one of --status, --set, --help and --version.\n"
             "Try 'flprotocol-cli --help'.\n",
             ""},
            {{"--list-prefixes", "--json"},
             CommandVersion5,
             2,
             "{\"error\":{\"code\":2,\"kind\":\"usage\",\"message\":\"--list-prefixes is "
             "for a Wine prefix, and there is none here: the host is found in this "
             "system's registry.\",\"path\":null,\"version\":null}}\n",
             "flprotocol-cli: --list-prefixes is for a Wine prefix",
             ""},
            {{"--json"},
             CommandVersion5,
             2,
             "{\"error\":{\"code\":2,\"kind\":\"usage\",\"message\":\"no command "
             "given.\",\"path\":null,\"version\":null}}\n",
             "flprotocol-cli: no command given.",
             ""},
            // The help as Windows programs give it.
            {{"/?"}, CommandVersion5, 0, CommandUsage, "", ""},
            {{"/?", "--help"}, CommandVersion5, 0, CommandUsage, "", ""},
            {{"/?", "--version"}, CommandVersion5, 2, "", "flprotocol-cli: Give only one of", ""},
        });
    for (const TCommandCase& Case : Cases) {
        ASSERT_TRUE(WriteBytes(File, Case.Before));
        TRun Result = RunHere(Case.Args, Captures);
        ExpectOutcome(Case, Result.Code, Result.Out, Result.Err,
                      ReadBytes(File).value_or("(none)"));
        EXPECT_EQ(FolderEntries(Host.Name()), "Parmolet.ini") << "nothing left beside";
    }
}

// The help names what this program is and has: its own name, no Wine
// prefix and no system.reg, and the exit codes of its table alone.
TEST_F(WindowsCommandLine, HelpSaysWhatWindowsHas) {
    TRun Help = RunHere({"/?"}, Captures);
    EXPECT_EQ(Help.Code, 0);
    for (const char* Absent : {"system.reg", "prefix", "flprotocol --", "\n  6  ", "\n  8  "})
        EXPECT_EQ(Help.Out.find(Absent), std::string::npos) << Absent << "\n" << Help.Out;
    for (const char* Present :
         {"  flprotocol-cli -h|/?|--help\n", "  -h, /?, --help     print this help\n",
          "  5  the host's file could not be read to its end\n",
          "(--json's object is\n                     printed all the same)\n"})
        EXPECT_NE(Help.Out.find(Present), std::string::npos) << Present << "\n" << Help.Out;
    for (const TExitCodeRow& Row : ExitCodeTable())
        EXPECT_NE(Help.Out.find("  " + std::to_string(Row.Code) + "  " + Row.Meaning + "\n"),
                  std::string::npos)
            << Row.Code;
}

} // namespace
