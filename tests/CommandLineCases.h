// The command line's outcomes that are the same on every platform: what
// --status, --set, --check and --quiet print and leave in the host's file,
// and the exit codes and messages of the options parsing refuses. The Linux
// suite runs them on a host in a Wine prefix, the Windows one on a host in
// the system's registry; each adds the cases of its own platform.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

struct TCommandCase {
    std::vector<std::string> Args;
    std::string Before; // the host's file
    int Code;
    std::string Out;   // standard output, exactly; CommandUsage, CommandJsonObject: its start
    std::string Err;   // the start of standard error
    std::string After; // the file afterwards; empty: as before
};

inline const std::string CommandVersion5 = "[System]\r\nCD_Version=5\r\n";
inline const std::string CommandWithHttp =
    "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nProtocol=http\r\nInitDir=korvane/oBRX\r\n";
inline const std::string CommandUsage = "Usage:\n";
inline const std::string CommandJsonObject = "{\"";

// The cases for the command named Command (in the hint to --help, before
// each message and in the version), whose
// messages name the host's file as FileShown (on Linux its Windows path and,
// in brackets, its Linux one).
inline std::vector<TCommandCase> PortableCommandCases(const std::string& Command,
                                                      const std::string& FileShown) {
    const std::string TryHelp = "\nTry '" + Command + " --help'.\n";
    const std::string Says = Command + ": ";
    const std::string Old = "[System]\r\nCD_Version=4.9\r\n";
    const std::string Section = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\n";
    const std::string TooOld =
        Says + "You should have Halvora Version 5 or above to use this utility: " + FileShown +
        " gives version ";
    const std::string NoVersion =
        Says + "You should have Halvora Version 5 or above to use this utility: " + FileShown +
        " holds no CD_Version in [System].\n";
    const std::string& Version5 = CommandVersion5;
    const std::string& WithHttp = CommandWithHttp;
    return {
        {{"--status"}, Version5, 0, "ftp\n", "", ""},
        {{"--status"}, Section + "Protocol=FTP\r\n", 0, "http\n", "", ""},
        {{"--set=http"}, Version5, 0, "changed: ftp -> http\n", "", WithHttp},
        {{"--set", "http"}, Version5, 0, "changed: ftp -> http\n", "", WithHttp},
        {{"--set=http", "--set", "http"}, Version5, 0, "changed: ftp -> http\n", "", WithHttp},
        {{"--set=http"}, WithHttp, 0, "unchanged: http\n", "", ""},
        {{"--set=ftp"}, WithHttp, 0, "changed: http -> ftp\n", "", Section},
        {{"--set=ftp"}, Version5, 0, "unchanged: ftp\n", "", ""},
        // Both keys are settled, and the stored value is shown as it is;
        // where its words stay, the keys that changed are named, and an
        // empty one is shown as such.
        {{"--set=http"},
         Section + "Protocol=http\r\n",
         0,
         "changed: http (InitDir added)\n",
         "",
         Section + "Protocol=http\r\nInitDir=korvane/oBRX\r\n"},
        {{"--set=http"},
         Section + "Protocol=http\r\nInitDir=elsewhere\r\n",
         0,
         "changed: http (InitDir changed)\n",
         "",
         Section + "Protocol=http\r\nInitDir=korvane/oBRX\r\n"},
        {{"--set=http", "--check"},
         Section + "Protocol=http\r\n",
         0,
         "would change: http (InitDir added)\n",
         "",
         ""},
        {{"--set=ftp"},
         Section + "Protocol=ftp\r\nInitDir=x\r\nServer=s\r\n",
         0,
         "changed: ftp (Protocol removed, InitDir removed)\n",
         "",
         Section + "Server=s\r\n"},
        {{"--set=ftp"},
         Section + "InitDir=x\r\n",
         0,
         "changed: ftp (InitDir removed)\n",
         "",
         Section},
        {{"--set=http"}, Section + "Protocol=\r\n", 0, "changed: \"\" -> http\n", "", WithHttp},
        {{"--set=http"},
         Section + "Protocol=HTTP\r\nInitDir=korvane/oBRX\r\n",
         0,
         "changed: HTTP -> http\n",
         "",
         WithHttp},
        {{"--set=http", "--check"}, Version5, 0, "would change: ftp -> http\n", "", ""},
        {{"--check", "--set=ftp"}, Version5, 0, "unchanged: ftp\n", "", ""},
        {{"--set=http", "--quiet"}, Version5, 0, "", "", WithHttp},
        // --json asks for the object: --quiet leaves it printed.
        {{"--set=http", "--quiet", "--json", "--check"}, Version5, 0, CommandJsonObject, "", ""},
        // The version found, and the file it was read from; a file without
        // one is too old, and says so rather than a version it does not hold.
        {{"--status"}, Old, 4, "", TooOld + "\"4.9\".\n", ""},
        {{"--set=http"}, "", 4, "", NoVersion, ""},
        {{"--status"}, "[System]\r\nCD_Versions=5\r\n", 4, "", NoVersion, ""},
        {{"--status"}, "[Other]\r\nCD_Version=5\r\n", 4, "", NoVersion, ""},
        {{"--status"}, "[System]\r\nCD_Version=\r\n", 4, "", TooOld + "\"\".\n", ""},
        {{"--set=HTTP"}, Version5, 2, "", Says + "--set takes http or ftp", ""},
        {{"--set"}, Version5, 2, "", Says + "--set needs a value." + TryHelp, ""},
        {{"--set=http", "--set=ftp"}, Version5, 2, "", Says + "--set is given twice", ""},
        {{"--stauts"}, Version5, 2, "", Says + "unknown option \"--stauts\"." + TryHelp, ""},
        {{"--status=x"}, Version5, 2, "", Says + "unknown option \"--status=x\".", ""},
        {{"--status", "--quiet"}, Version5, 2, "", Says + "--check and --quiet", ""},
        // A usage error still answers a script that asked for JSON.
        {{"--status", "--json", "--quiet"},
         Version5,
         2,
         "{\"error\":{\"code\":2,\"kind\":\"usage\",\"message\":\"--check and --quiet go "
         "with --set only.\",\"path\":null,\"version\":null}}\n",
         Says + "--check and --quiet go with --set only." + TryHelp,
         ""},
        {{"--status", "--x\x1b]0;t\a\n"},
         Version5,
         2,
         "",
         Says + "unknown option \"'--x'$'\\033'']0;t'$'\\a\\n'\"." + TryHelp,
         ""},
        {{"--help"}, Version5, 0, CommandUsage, "", ""},
        {{"-h"}, Version5, 0, CommandUsage, "", ""},
        {{"--version"}, Version5, 0, Command + " 1.0.0.0\n", "", ""},
    };
}

// Holds a run of Case to it: the exit code, standard output and error
// (Code, Out, Err), and the host's file afterwards (FileAfter).
inline void ExpectOutcome(const TCommandCase& Case, int Code, const std::string& Out,
                          const std::string& Err, const std::string& FileAfter) {
    std::string Label;
    for (const std::string& Arg : Case.Args)
        Label += Arg + " ";
    EXPECT_EQ(Code, Case.Code) << Label << Err;
    if (Case.Out == CommandUsage || Case.Out == CommandJsonObject)
        EXPECT_TRUE(Out.starts_with(Case.Out)) << Label << Out;
    else
        EXPECT_EQ(Out, Case.Out) << Label;
    EXPECT_TRUE(Err.starts_with(Case.Err)) << Label << Err;
    if (Case.Err.empty()) {
        EXPECT_EQ(Err, "") << Label;
    }
    EXPECT_EQ(FileAfter, Case.After.empty() ? Case.Before : Case.After) << Label;
}
