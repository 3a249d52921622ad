// The command line, run as a whole process without a display: its outcomes,
// exit codes and JSON output.
#include "tests/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here so RunUtility can start its child from a filtered copy of the test process's own
// environment.
extern char** environ;

namespace {

// Code stays -1 when the pipes cannot be made or the child did not exit normally, for example when
// a signal killed it.
struct TRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

using TEnv = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Reads until end of file or the first failed read, then closes Fd. End of file comes only once
// every write end of the pipe is closed, so the parent must close its own write ends before
// calling this.
std::string ReadAll(int Fd) {
    std::string Text;
    char Buffer[4096];
    ssize_t N;
    while ((N = read(Fd, Buffer, sizeof Buffer)) > 0)
        Text.append(Buffer, static_cast<size_t>(N));
    close(Fd);
    return Text;
}

// Runs flprotocol with Args in the environment less any display, Wine and
// home settings, plus Env. With Unprivileged a root caller's child drops to
// uid 65534 first (exit code 126 when it cannot) and runs Binary.
TRun RunUtility(const std::vector<std::string>& Args, const TEnv& Env, bool Unprivileged = false,
                const std::string& Binary = FLP_BINARY) {
    // A variable is matched by the text before its first '=', so HOMEDIR is kept while HOME is
    // dropped.
    std::vector<std::string> Vars;
    for (char** E = environ; *E; ++E) {
        std::string_view Var = *E;
        std::string_view Name = Var.substr(0, Var.find('='));
        if (Name != "DISPLAY" && Name != "WAYLAND_DISPLAY" && Name != "QT_QPA_PLATFORM" &&
            Name != "WINEPREFIX" && Name != "HOME")
            Vars.emplace_back(Var);
    }
    // A name whose value is nullopt adds nothing; because the five names were already dropped,
    // this leaves such a variable unset in the child.
    for (const auto& [Name, Value] : Env)
        if (Value)
            Vars.push_back(Name + "=" + *Value);
    // Argv and Envp only point into Binary, Args and Vars, which all outlive the execve below.
    // Argv[0] is the binary's own path.
    std::vector<char*> Envp, Argv = {const_cast<char*>(Binary.c_str())};
    for (std::string& Var : Vars)
        Envp.push_back(Var.data());
    Envp.push_back(nullptr);
    for (const std::string& Arg : Args)
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    // When either pipe fails, the default TRun with Code -1 is returned and no child is started.
    int Out[2], Err[2];
    if (pipe(Out) != 0 || pipe(Err) != 0)
        return {};
    pid_t Child = fork();
    if (Child == 0) {
        dup2(Out[1], 1);
        dup2(Err[1], 2);
        close(Out[0]);
        close(Err[0]);
        // The group is dropped before the user, because once the user is no longer root setgid
        // would be refused. A caller that is not root skips both and runs Binary as itself.
        if (Unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        execve(Binary.c_str(), Argv.data(), Envp.data());
        // Reached only when execve fails; _exit keeps the child from running exit handlers or
        // flushing stdio buffers copied from the test process. RefusedWriteExitsWithOne reads 127
        // as an unreachable binary.
        _exit(127);
    }
    // Closing the parent's write ends lets ReadAll see end of file once the child has exited.
    close(Out[1]);
    close(Err[1]);
    TRun Result;
    Result.Out = ReadAll(Out[0]);
    Result.Err = ReadAll(Err[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    Result.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return Result;
}

// Each "\\\\" in the literal puts two backslashes into the file's text, as system.reg escapes a
// backslash. ServerPath names C:\Host, which MakeHost creates as drive_c/Host.
const std::string Registry = RegistryText(
    "[Software\\\\Wow6432Node\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"C:\\\\Host\"\n", "win64");
// The same bytes as CommandVersion5 and CommandWithHttp in CommandLineCases.h, kept here as plain
// arrays.
const char Version5[] = "[System]\r\nCD_Version=5\r\n";
const char WithHttp[] = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nProtocol=http\r\n"
                        "InitDir=korvane/oBRX\r\n";
const char Usage[] = "Usage:\n";

// A prefix holding the host at Home/NAME.
class CommandLine : public testing::Test {
protected:
    // Builds just enough of a prefix for C:\Host to resolve: dosdevices/c: is a relative link to
    // ../drive_c. create_directory_symlink throws when the link already exists, so a prefix name
    // can be built only once unless it is removed first.
    std::string MakeHost(const std::string& Name, const std::string& Ini,
                         const std::string& SystemReg = Registry) {
        std::string Prefix = Home.File(Name);
        std::filesystem::create_directories(Prefix + "/drive_c/Host");
        std::filesystem::create_directories(Prefix + "/dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", Prefix + "/dosdevices/c:");
        WriteBytes(Prefix + "/system.reg", SystemReg);
        WriteBytes(Prefix + "/drive_c/Host/Parmolet.ini", Ini);
        return Prefix;
    }
    // Reads the host's file through drive_c rather than through the c: link, so a broken link
    // cannot hide a change.
    std::string Ini(const std::string& Prefix) const {
        return ReadBytes(Prefix + "/drive_c/Host/Parmolet.ini");
    }
    // HOME points at the test's own temporary folder, so any search for launcher prefixes stays
    // inside it.
    TEnv WithPrefix(const std::string& Prefix) const {
        return {{"WINEPREFIX", Prefix}, {"HOME", Home.GetPath().string()}};
    }
    // gtest makes a new fixture for each test, so each test gets its own folder.
    TTempDir Home;
};

// Each case starts from a freshly built prefix, so After shows what that case's run alone did to
// the file.
TEST_F(CommandLine, OutcomesAndExitCodes) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Before; // the host's file
        int Code;
        std::string Out;   // standard output, exactly
        std::string Err;   // the start of standard error
        std::string After; // the file afterwards; empty: as before
    };
    const std::string Old = "[System]\r\nCD_Version=4.9\r\n";
    // Traced from the second case: a stored Protocol of FTP reports as http. Only a missing key or
    // the exact ftp reads as ftp here.
    for (const TCase& Case : std::vector<TCase>{
             {{"--status"}, Version5, 0, "ftp\n", "", ""},
             {{"--status"},
              "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nProtocol=FTP\r\n",
              0,
              "http\n",
              "",
              ""},
             {{"--set=http"},
              Version5,
              0,
              "changed: ftp -> http\n",
              "",
              "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nProtocol=http\r\n"
              "InitDir=korvane/oBRX\r\n"},
             {{"--set=http"}, WithHttp, 0, "unchanged: http\n", "", ""},
             {{"--set=ftp"},
              WithHttp,
              0,
              "changed: http -> ftp\n",
              "",
              "[System]\r\nCD_Version=5\r\n[Freshlane]\r\n"},
             {{"--set=ftp"}, Version5, 0, "unchanged: ftp\n", "", ""},
             {{"--set=http", "--check"}, Version5, 0, "would change: ftp -> http\n", "", ""},
             {{"--check", "--set=ftp"}, Version5, 0, "unchanged: ftp\n", "", ""},
             {{"--set=http", "--quiet"}, Version5, 0, "", "", WithHttp},
             {{"--status"},
              Old,
              4,
              "",
              "You should have Halvora Version 5 or above to use this utility\n",
              ""},
             {{"--set=http"}, "", 4, "", "You should have Halvora Version 5", ""},
             {{"--set=HTTP"}, Version5, 2, "", "flprotocol: --set takes http or ftp", ""},
             {{"--set"}, Version5, 2, "", "flprotocol: unknown option \"--set\"", ""},
             {{"--stauts"}, Version5, 2, "", "flprotocol: unknown option \"--stauts\"", ""},
             {{"--status", "--set=ftp"}, Version5, 2, "", "flprotocol: only one of", ""},
             {{"--status", "--quiet"}, Version5, 2, "", "flprotocol: --check and --quiet", ""},
             {{"--json"}, Version5, 2, "", "flprotocol: no command given.\nUsage:", ""},
             {{"--status", "--prefix=relative/p"},
              Version5,
              2,
              "",
              "The Wine prefix \"relative/p\" given in --prefix is not an absolute path.\n",
              ""},
             {{"--help"}, Version5, 0, Usage, "", ""},
             {{"--version"}, Version5, 0, "flprotocol 1.0.0.0\n", "", ""},
         }) {
        std::string Label;
        for (const std::string& Arg : Case.Args)
            Label += Arg + " ";
        // Removed first because MakeHost's link would otherwise already exist, and the previous
        // case's file would carry over.
        std::filesystem::remove_all(Home.File("p"));
        std::string Prefix = MakeHost("p", Case.Before);
        TRun Result = RunUtility(Case.Args, WithPrefix(Prefix));
        EXPECT_EQ(Result.Code, Case.Code) << Label << Result.Err;
        // The full help text is not pinned down, only its first line.
        if (Case.Out == Usage)
            EXPECT_TRUE(Result.Out.starts_with(Usage)) << Label;
        else
            EXPECT_EQ(Result.Out, Case.Out) << Label;
        // Err is compared by its start. An empty expected Err also demands that nothing at all was
        // written, since every string starts with "".
        EXPECT_TRUE(Result.Err.starts_with(Case.Err)) << Label << Result.Err;
        if (Case.Err.empty()) {
            EXPECT_EQ(Result.Err, "") << Label;
        }
        // An empty After means the file must be byte for byte as before.
        EXPECT_EQ(Ini(Prefix), Case.After.empty() ? Case.Before : Case.After) << Label;
    }
}

// A missing key or an empty system.reg gives exit 3, and a ServerPath stored as a dword gives exit
// 1 with the exception text. In every case the host's file is left as Version5.
TEST_F(CommandLine, RegistryErrorsAndMissingHost) {
    struct TCase {
        std::string SystemReg;
        int Code;
        std::string Err;
    };
    for (const TCase& Case : std::vector<TCase>{
             {RegistryText("[Software\\\\Other]\n"), 3, "Halvora not installed\n"},
             {"", 3, "Halvora not installed\n"},
             {RegistryText("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=dword:00000005\n"), 1,
              "Exception ERegistryException in module flprotocol.\n"
              "Invalid data type for 'ServerPath'\n"},
         }) {
        std::filesystem::remove_all(Home.File("p"));
        std::string Prefix = MakeHost("p", Version5, Case.SystemReg);
        TRun Result = RunUtility({"--set=http"}, WithPrefix(Prefix));
        EXPECT_EQ(Result.Code, Case.Code) << Case.SystemReg;
        EXPECT_EQ(Result.Err, Case.Err) << Case.SystemReg;
        EXPECT_EQ(Ini(Prefix), Version5);
    }
}

// Home, the prefix and drive_c are opened to 0755 so uid 65534 can pass through them. The host's
// folder, its file and system.reg are made read-only, so the write is refused whether or not the
// child drops to that user.
TEST_F(CommandLine, RefusedWriteExitsWithOne) {
    std::string Prefix = MakeHost("p", Version5);
    std::string Folder = Prefix + "/drive_c/Host";
    for (const std::string& Path : {Home.GetPath().string(), Prefix, Prefix + "/drive_c"})
        chmod(Path.c_str(), 0755);
    // The prefix is the unprivileged user's own, as Wine requires.
    if (getuid() == 0 && chown(Prefix.c_str(), 65534, 65534) != 0)
        FAIL() << "cannot hand the prefix to the unprivileged user";
    chmod(Folder.c_str(), 0555);
    chmod((Folder + "/Parmolet.ini").c_str(), 0444);
    chmod((Prefix + "/system.reg").c_str(), 0444);
    // The build folder may sit where the unprivileged user cannot reach it.
    std::string Copy = Home.File("flprotocol");
    // The copy lives under Home, which the modes above make reachable.
    std::filesystem::copy_file(FLP_BINARY, Copy);
    TRun Result = RunUtility({"--set=http"}, WithPrefix(Prefix), true, Copy);
    // 126 comes from a failed drop, while 127 or "Permission denied" mean the binary could not be
    // run at all; none of these tests the refusal.
    if (Result.Code == 126)
        GTEST_SKIP() << "cannot become an unprivileged user here to be refused the write";
    if (Result.Code == 127 || Result.Err.find("Permission denied") != std::string::npos)
        GTEST_SKIP() << "the utility is not reachable by an unprivileged user here";
    EXPECT_EQ(Result.Code, 1) << Result.Err;
    // The message names the file by its Windows path.
    EXPECT_EQ(Result.Err, "Unable to write to C:\\Host\\Parmolet.ini.\n");
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(Ini(Prefix), Version5);
}

// The prefix is built once and shared, so the first case switches ftp to http and the later ones
// find http already there.
TEST_F(CommandLine, JsonOutputParses) {
    std::string Prefix = MakeHost("p", Version5);
    struct TCase {
        std::vector<std::string> Args;
        const char* Before;
        const char* After;
        bool Changed;
    };
    for (const TCase& Case : std::vector<TCase>{{{"--set=http", "--json"}, "ftp", "http", true},
                                                {{"--set=http", "--json"}, "http", "http", false},
                                                {{"--status", "--json"}, "http", "http", false}}) {
        // The trailing slash is given, but "prefix" is expected without it, so the utility reports
        // the path without a trailing slash.
        TRun Result = RunUtility(Case.Args, WithPrefix(Prefix + "/"));
        ASSERT_EQ(Result.Code, 0) << Result.Err;
        QJsonParseError Error;
        QJsonDocument Doc = QJsonDocument::fromJson(QByteArray::fromStdString(Result.Out), &Error);
        ASSERT_EQ(Error.error, QJsonParseError::NoError) << Result.Out;
        QJsonObject Object = Doc.object();
        EXPECT_EQ(Object["prefix"].toString().toStdString(), Prefix);
        EXPECT_EQ(Object["config"].toObject()["windows"].toString().toStdString(),
                  "C:\\Host\\Parmolet.ini");
        EXPECT_EQ(Object["config"].toObject()["linux"].toString().toStdString(),
                  Prefix + "/dosdevices/c:/Host/Parmolet.ini");
        EXPECT_EQ(Object["version"].toString().toStdString(), "5");
        EXPECT_EQ(Object["before"].toString().toStdString(), Case.Before);
        EXPECT_EQ(Object["after"].toString().toStdString(), Case.After);
        EXPECT_EQ(Object["changed"].toBool(), Case.Changed);
        // toBool on a missing key also gives false, so isBool is what proves the key is there.
        EXPECT_FALSE(Object["wineserver_running"].toBool());
        EXPECT_TRUE(Object["wineserver_running"].isBool());
    }
}

TEST_F(CommandLine, PrefixThroughALinkOrLauncherAndTheListing) {
    std::string Real = MakeHost("Games/halvora", Version5);
    std::filesystem::create_directory_symlink(Real, Home.File("link"));
    // The prefix is reached through a link with a trailing slash, yet the write lands in the real
    // prefix's file.
    TRun Linked = RunUtility({"--set=http", "--prefix=" + Home.File("link") + "/"},
                             {{"HOME", Home.GetPath().string()}});
    EXPECT_EQ(Linked.Code, 0) << Linked.Err;
    EXPECT_EQ(Ini(Real), WithHttp);

    // Found without WINEPREFIX: one launcher prefix is used, two need --prefix.
    TEnv NoPrefix = {{"HOME", Home.GetPath().string()}};
    // Without WINEPREFIX the one prefix under Games is found. It reads http because of the write
    // through the link above.
    EXPECT_EQ(RunUtility({"--status"}, NoPrefix).Out, "http\n");
    std::string Second = MakeHost(".cxoffice/Halvora", Version5);
    // A second prefix under .cxoffice makes the choice ambiguous, so the run exits 2 and names
    // each candidate with its launcher.
    TRun Several = RunUtility({"--status"}, NoPrefix);
    EXPECT_EQ(Several.Code, 2);
    EXPECT_NE(Several.Err.find(Second + " (CrossOver, Halvora)"), std::string::npos) << Several.Err;
    TRun List = RunUtility({"--list-prefixes"}, NoPrefix);
    EXPECT_EQ(List.Code, 0);
    // Listed in this order: the Games prefix first, then the .cxoffice one.
    EXPECT_EQ(List.Out, Real + "\n" + Second + "\n");
    TRun Json = RunUtility({"--list-prefixes", "--json"}, NoPrefix);
    QJsonArray Array = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Out)).array();
    ASSERT_EQ(Array.size(), 2);
    EXPECT_EQ(Array[0].toObject()["launcher"].toString(), "Lutris");
    EXPECT_EQ(Array[1].toObject()["name"].toString(), "Halvora");

    // HOME points at a folder that does not exist, so no prefix is found and the run exits 3.
    TRun None = RunUtility({"--list-prefixes"}, {{"HOME", Home.File("nobody")}});
    EXPECT_EQ(None.Code, 3);
    EXPECT_TRUE(None.Err.starts_with("Halvora not installed\nLooked for")) << None.Err;
}

// A WINEPREFIX that Wine refuses must not fall back to ~/.wine.
TEST_F(CommandLine, RefusedWinePrefixTouchesNoPrefix) {
    // ~/.wine is built first so that any fallback to it would show up as a change to its file.
    std::string Default = MakeHost(".wine", Version5);
    // The empty value and "~/.wine" are refused like any relative path, so the tilde is not
    // expanded.
    for (const char* Value : {"Games/halvora", "", "~/.wine"}) {
        TRun Result =
            RunUtility({"--set=http"}, {{"HOME", Home.GetPath().string()}, {"WINEPREFIX", Value}});
        EXPECT_EQ(Result.Code, 2) << Value;
        EXPECT_EQ(Result.Err, "The Wine prefix \"" + std::string(Value) +
                                  "\" given in WINEPREFIX is not an absolute path.\n");
        EXPECT_EQ(Ini(Default), Version5);
    }
}

} // namespace
