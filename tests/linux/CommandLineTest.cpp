// The command line, run as a whole process without a display: its outcomes,
// exit codes, messages and JSON output, the latter through a strict parser.
#include "app/CommandLine.h"
#include "platform/launchers/linux/LauncherPrefixes.h"
#include "tests/CommandLineCases.h"
#include "tests/linux/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <pwd.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using TJson = nlohmann::json;

struct TRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

using TEnv = std::vector<std::pair<std::string, std::optional<std::string>>>;

std::string ReadAll(int Fd) {
    std::string Text;
    char Buffer[4096];
    ssize_t N;
    while ((N = read(Fd, Buffer, sizeof Buffer)) > 0)
        Text.append(Buffer, static_cast<size_t>(N));
    close(Fd);
    return Text;
}

// Runs flprotocol with Args in the environment less any display, Wine,
// home and XDG base folder settings, plus Env. With Unprivileged a root caller's child drops to
// uid 65534 first (exit code 126 when it cannot) and runs Binary.
TRun RunUtility(const std::vector<std::string>& Args, const TEnv& Env, bool Unprivileged = false,
                const std::string& Binary = FLP_BINARY) {
    std::vector<std::string> Vars;
    for (char** E = environ; *E; ++E) {
        std::string_view Var = *E;
        std::string_view Name = Var.substr(0, Var.find('='));
        if (Name != "DISPLAY" && Name != "WAYLAND_DISPLAY" && Name != "QT_QPA_PLATFORM" &&
            Name != "WINEPREFIX" && Name != "HOME" && Name != "XDG_DATA_HOME" &&
            Name != "XDG_CONFIG_HOME")
            Vars.emplace_back(Var);
    }
    for (const auto& [Name, Value] : Env)
        if (Value)
            Vars.push_back(Name + "=" + *Value);
    std::vector<char*> Envp, Argv = {const_cast<char*>(Binary.c_str())};
    for (std::string& Var : Vars)
        Envp.push_back(Var.data());
    Envp.push_back(nullptr);
    for (const std::string& Arg : Args)
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    int Out[2], Err[2];
    if (pipe(Out) != 0 || pipe(Err) != 0)
        return {};
    pid_t Child = fork();
    if (Child == 0) {
        dup2(Out[1], 1);
        dup2(Err[1], 2);
        close(Out[0]);
        close(Err[0]);
        if (Unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        execve(Binary.c_str(), Argv.data(), Envp.data());
        _exit(127);
    }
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

const std::string Registry = RegistryText(
    "[Software\\\\Wow6432Node\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"C:\\\\Host\"\n", "win64");
const std::string& Version5 = CommandVersion5;
const std::string& WithHttp = CommandWithHttp;
const char TryHelp[] = "\nTry 'flprotocol --help'.\n";

// The JSON on standard output, through a parser that refuses anything but
// valid UTF-8 JSON; a discarded value when it is not.
TJson Parsed(const std::string& Out) {
    return TJson::parse(Out, nullptr, false);
}

// A path that the JSON gives: a string, or an array of its bytes.
std::string PathOf(const TJson& Value) {
    if (Value.is_string())
        return Value.get<std::string>();
    std::string Bytes;
    for (const TJson& Byte : Value)
        Bytes += static_cast<char>(Byte.get<int>());
    return Bytes;
}

// A prefix holding the host at Home/NAME.
class CommandLine : public testing::Test {
protected:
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
    std::string Ini(const std::string& Prefix) const {
        return ReadBytes(Prefix + "/drive_c/Host/Parmolet.ini");
    }
    TEnv WithPrefix(const std::string& Prefix) const {
        return {{"WINEPREFIX", Prefix}, {"HOME", Home.GetPath().string()}};
    }
    // Runs a copy of the utility as uid 65534 on Prefix, which that user is
    // given, so that permissions refuse for real even when the test is root.
    TRun RunAsOwner(const std::vector<std::string>& Args, const std::string& Prefix) {
        chmod(Home.GetPath().c_str(), 0755);
        std::string Copy = Home.File("flprotocol");
        if (!std::filesystem::exists(Copy))
            std::filesystem::copy_file(FLP_BINARY, Copy);
        chmod(Copy.c_str(), 0755);
        if (geteuid() == 0) {
            for (const auto& Entry : std::filesystem::recursive_directory_iterator(Prefix))
                EXPECT_EQ(lchown(Entry.path().c_str(), 65534, 65534), 0);
            EXPECT_EQ(lchown(Prefix.c_str(), 65534, 65534), 0);
        }
        return RunUtility(Args, WithPrefix(Prefix), true, Copy);
    }
    TTempDir Home;
};

// The cases of every platform, then those of a Wine prefix.
TEST_F(CommandLine, OutcomesAndExitCodes) {
    std::vector<TCommandCase> Cases = PortableCommandCases(
        "flprotocol",
        "C:\\Host\\Parmolet.ini (" + Home.File("p/dosdevices/c:/Host/Parmolet.ini") + ")");
    Cases.insert(
        Cases.end(),
        {
            {{"--status", "--prefix=/a", "--prefix", "/b"},
             Version5,
             2,
             "",
             "flprotocol: --prefix is given twice",
             ""},
            {{"--status", "--set=ftp"},
             Version5,
             2,
             "",
             "flprotocol: Give only one of --status, --set, --list-prefixes, --help and "
             "--version." +
                 std::string(TryHelp),
             ""},
            // The same folder, however many slashes end it.
            {{"--status", "--prefix=/nowhere", "--prefix", "/nowhere//"},
             Version5,
             8,
             "",
             "flprotocol: /nowhere is not a Wine prefix: ",
             ""},
            // The same folder however it is reached: a link, slashes.
            {{"--status", "--prefix=" + Home.File("p"), "--prefix", Home.File("p") + "//"},
             Version5,
             0,
             "ftp\n",
             "",
             ""},
            {{"--status", "--prefix=" + Home.File("p"), "--prefix", Home.File("link")},
             Version5,
             0,
             "ftp\n",
             "",
             ""},
            {{"--status", "--prefix=" + Home.File("p"), "--prefix",
              Home.GetPath().string() + "//./p"},
             Version5,
             0,
             "ftp\n",
             "",
             ""},
            {{"--status", "--prefix=" + Home.File("p"), "--prefix", Home.File("other")},
             Version5,
             2,
             "",
             "flprotocol: --prefix is given twice, with different folders.",
             ""},
            {{"--status", "--prefix=relative/p"},
             Version5,
             2,
             "",
             "flprotocol: The Wine prefix \"relative/p\" given in --prefix is not an absolute "
             "path." +
                 std::string(TryHelp),
             ""},
            // A shell leaves "~" as it is after "=".
            {{"--status", "--prefix=~/x"},
             Version5,
             2,
             "",
             "flprotocol: The Wine prefix \"~/x\" given in --prefix is not an absolute path. "
             "The shell expands ~ only at the start of a word, not after \"=\": write "
             "--prefix ~/x or --prefix=$HOME/x." +
                 std::string(TryHelp),
             ""},
            {{"--status", "--prefix=~bob"},
             Version5,
             2,
             "",
             "flprotocol: The Wine prefix \"~bob\" given in --prefix is not an absolute path. "
             "The shell expands ~ only at the start of a word, not after \"=\": write "
             "--prefix ~bob." +
                 std::string(TryHelp),
             ""},
            {{"--status", "--prefix", "rel\x1b[2J"},
             Version5,
             2,
             "",
             "flprotocol: The Wine prefix \"'rel'$'\\033''[2J'\" given",
             ""},
        });
    std::filesystem::create_directory_symlink("p", Home.File("link"));
    std::filesystem::create_directory(Home.File("other"));
    for (const TCommandCase& Case : Cases) {
        std::filesystem::remove_all(Home.File("p"));
        std::string Prefix = MakeHost("p", Case.Before);
        TRun Result = RunUtility(Case.Args, WithPrefix(Prefix));
        ExpectOutcome(Case, Result.Code, Result.Out, Result.Err, Ini(Prefix));
    }
}

// Output that is lost is never a success: with standard output on a full
// device each command says so, as GNU programs do, and fails; a failure
// already reported keeps its own code. A write goes on all the same.
TEST_F(CommandLine, LostOutputIsAFailure) {
    struct TCase {
        std::vector<std::string> Args;
        int Code;
    };
    const TCase Cases[] = {
        {{"--status"}, 1},
        {{"--status", "--json"}, 1},
        {{"--set=http"}, 1},
        {{"--set=http", "--json"}, 1},
        {{"--set=http", "--check"}, 1},
        {{"--list-prefixes"}, 1},
        {{"--help"}, 1},
        {{"--version"}, 1},
        {{"--status", "--json", "--prefix=/nowhere"}, 8},
        {{"--status", "--json", "--unknown"}, 2},
    };
    for (const TCase& Case : Cases) {
        std::filesystem::remove_all(Home.File(".wine"));
        std::string Prefix = MakeHost(".wine", Version5);
        std::vector<std::string> Args = {"-c", "exec \"$0\" \"$@\" >/dev/full", FLP_BINARY};
        Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
        TRun Result = RunUtility(Args, WithPrefix(Prefix), false, "/bin/sh");
        std::string Shown = Case.Args[0] + (Case.Args.size() > 1 ? " " + Case.Args[1] : "");
        EXPECT_EQ(Result.Code, Case.Code) << Shown << "\n" << Result.Err;
        EXPECT_TRUE(Result.Err.ends_with("flprotocol: write error: No space left on device\n"))
            << Shown << "\n"
            << Result.Err;
        if (Case.Args[0] == "--set=http" && Case.Args.size() == 1) {
            EXPECT_EQ(Ini(Prefix), WithHttp);
        }
    }
}

// Input far longer than a name: what the messages quote of it is cut, by
// one rule, to a length a terminal shows; the JSON gives it whole.
TEST_F(CommandLine, LongInputIsQuotedCut) {
    const std::string Long(120000, 'x');
    struct TCase {
        std::vector<std::string> Args;
        int Code;
        std::string Start;
    };
    const TCase Cases[] = {
        {{"--status", "--prefix=/" + Long}, 8, "flprotocol: /xxx"},
        {{"--status", "--prefix", Long}, 2, "flprotocol: The Wine prefix \"xxx"},
        {{"--set", Long}, 2, "flprotocol: --set takes http or ftp, not \"xxx"},
        {{"--" + Long}, 2, "flprotocol: unknown option \"--xxx"},
    };
    for (const TCase& Case : Cases) {
        TRun Result = RunUtility(Case.Args, {{"HOME", Home.File("")}});
        std::string Shown = Result.Err.substr(0, 80);
        EXPECT_EQ(Result.Code, Case.Code) << Shown;
        EXPECT_TRUE(Result.Err.starts_with(Case.Start)) << Shown;
        EXPECT_NE(Result.Err.find("[..."), std::string::npos) << Shown;
        EXPECT_LT(Result.Err.size(), 2000u) << Shown;
    }
    TRun Json = RunUtility({"--status", "--json", "--prefix=/" + Long}, {{"HOME", Home.File("")}});
    EXPECT_EQ(PathOf(Parsed(Json.Out)["error"]["path"]), "/" + Long);
}

// Each failure is named truly, on standard error and, with --json, in one
// JSON object on standard output; the file is never changed.
TEST_F(CommandLine, FailuresNamedTruly) {
    const std::string Host = Home.File("p/drive_c/Host");
    struct TCase {
        std::string Name;
        std::function<void(const std::string& Prefix)> Break;
        bool AsOwner; // run as the prefix's unprivileged owner
        std::vector<std::string> Args;
        int Code;
        std::string Kind;
        std::string Err;  // a pattern that standard error matches
        std::string Path; // the path concerned, below the prefix; "-" for none
    };
    auto Registered = [](const std::string& ServerPath) {
        return [=](const std::string& Prefix) {
            WriteBytes(Prefix + "/system.reg",
                       RegistryText("[Software\\\\Wow6432Node\\\\Korvane\\\\OBRX4]\n"
                                    "\"ServerPath\"=\"" +
                                        ServerPath + "\"\n",
                                    "win64"));
        };
    };
    const std::string Config = "/dosdevices/c:/Host/Parmolet.ini";
    const std::string CannotRead = "flprotocol: The host's configuration file C:\\\\Host\\\\"
                                   "Parmolet\\.ini \\(.*/Parmolet\\.ini\\) cannot be read: ";
    for (const TCase& Case : std::vector<TCase>{
             {"missing ini",
              [](const std::string& P) {
                  std::filesystem::remove(P + "/drive_c/Host/Parmolet.ini");
              },
              false,
              {"--set=http"},
              7,
              "no-config-file",
              CannotRead + "No such file or directory\\.\n",
              Config},
             {"unreadable ini",
              [](const std::string& P) { chmod((P + "/drive_c/Host/Parmolet.ini").c_str(), 0); },
              true,
              {"--status"},
              7,
              "no-config-file",
              CannotRead + "Permission denied\\.\n",
              Config},
             {"unreadable host folder",
              [](const std::string& P) { chmod((P + "/drive_c/Host").c_str(), 0); },
              true,
              {"--status"},
              7,
              "no-config-file",
              CannotRead + "Permission denied\\.\n",
              Config},
             {"unmapped drive",
              Registered("Q:\\\\Host"),
              false,
              {"--status"},
              7,
              "no-config-file",
              "flprotocol: The host's configuration file Q:\\\\Host.* cannot be "
              "read: No such file or directory\\.\n",
              "/dosdevices/q:/Host/Parmolet.ini"},
             // The registry holds the folder in Unicode; no ANSI code page
             // has a form for a Tibetan letter, which reads as "?".
             {"name the code page cannot hold",
              Registered("C:\\\\\\x0f00"),
              false,
              {"--status"},
              7,
              "no-config-file",
              "flprotocol: The host's configuration file C:\\\\\u0f00\\\\Parmolet\\.ini cannot be "
              "read: its name has characters that the ANSI code page [0-9]+ cannot hold \\(this "
              "program would read it as C:\\\\\\?\\\\Parmolet\\.ini\\)\\. Run it in the locale "
              "that Halvora runs in \\(LC_ALL, LC_CTYPE or LANG\\), whose code page holds "
              "them\\.\n",
              "/system.reg"},
             {"no dosdevices",
              [](const std::string& P) { std::filesystem::remove_all(P + "/dosdevices"); },
              false,
              {"--status"},
              7,
              "no-config-file",
              CannotRead + "No such file or directory\\.\n",
              Config},
             {"no system.reg",
              [](const std::string& P) { std::filesystem::remove(P + "/system.reg"); },
              false,
              {"--status"},
              8,
              "not-prefix",
              "flprotocol: .*/p is not a Wine prefix: it holds no system\\.reg\\.\n",
              ""},
             // The folder that the refusal concerns is the JSON's path.
             {"prefix of another user",
              [](const std::string& P) { EXPECT_EQ(lchown(P.c_str(), 65534, 65534), 0); },
              false,
              {"--status"},
              6,
              "not-owner",
              "flprotocol: The Wine prefix .*/p belongs to .*\n",
              ""},
             {"unreadable system.reg",
              [](const std::string& P) { chmod((P + "/system.reg").c_str(), 0); },
              true,
              {"--status"},
              5,
              "read-error",
              "flprotocol: The registry .*/p/system\\.reg cannot be read: Permission denied\\.\n",
              "/system.reg"},
             {"no host key",
              [](const std::string& P) {
                  WriteBytes(P + "/system.reg", RegistryText("[Software\\\\Other]\n"));
              },
              false,
              {"--status"},
              3,
              "not-installed",
              "flprotocol: Halvora not installed: the registry of .*/p holds no .*\n",
              "/system.reg"},
             {"refused write",
              [](const std::string& P) {
                  chmod((P + "/drive_c/Host/Parmolet.ini").c_str(), 0444);
                  chmod((P + "/drive_c/Host").c_str(), 0555);
              },
              true,
              {"--set=http"},
              1,
              "failed",
              "flprotocol: Unable to write to C:\\\\Host\\\\Parmolet\\.ini "
              "\\(.*/Parmolet\\.ini\\): "
              "Permission denied\\.\n",
              Config},
             {"refused write foreseen",
              [](const std::string& P) {
                  chmod((P + "/drive_c/Host/Parmolet.ini").c_str(), 0444);
                  chmod((P + "/drive_c/Host").c_str(), 0555);
              },
              true,
              {"--set=http", "--check"},
              1,
              "failed",
              "flprotocol: would fail: Unable to write to C:\\\\Host\\\\Parmolet\\.ini "
              "\\(.*/Parmolet\\.ini\\): Permission denied\\.\n",
              Config},
         }) {
        for (bool Json : {false, true}) {
            std::filesystem::remove_all(Home.File("p"));
            std::string Prefix = MakeHost("p", Version5);
            Case.Break(Prefix);
            std::vector<std::string> Args = Case.Args;
            if (Json)
                Args.push_back("--json");
            TRun Result =
                Case.AsOwner ? RunAsOwner(Args, Prefix) : RunUtility(Args, WithPrefix(Prefix));
            ASSERT_NE(Result.Code, 126) << "no unprivileged user to run as";
            EXPECT_EQ(Result.Code, Case.Code) << Case.Name << Result.Err;
            EXPECT_TRUE(std::regex_match(Result.Err, std::regex(Case.Err)))
                << Case.Name << ": " << Result.Err;
            std::filesystem::permissions(Host, std::filesystem::perms::owner_all);
            if (Case.Name != "missing ini") {
                EXPECT_EQ(Ini(Prefix), Version5) << Case.Name;
            }
            if (!Json) {
                EXPECT_EQ(Result.Out, "") << Case.Name;
                continue;
            }
            TJson Out = Parsed(Result.Out);
            ASSERT_TRUE(Out.is_object()) << Case.Name << ": " << Result.Out;
            const TJson& Error = Out["error"];
            EXPECT_EQ(Error["code"], Case.Code) << Case.Name;
            EXPECT_EQ(Error["kind"], Case.Kind) << Case.Name;
            EXPECT_EQ("flprotocol: " + Error["message"].get<std::string>() + "\n", Result.Err);
            if (Case.Path.empty())
                EXPECT_EQ(PathOf(Error["path"]), Prefix) << Case.Name;
            else
                EXPECT_EQ(PathOf(Error["path"]), Prefix + Case.Path) << Case.Name;
            // The version once the gate has read it, which it does last.
            if (Case.Code == 1)
                EXPECT_EQ(Error["version"], "5") << Case.Name;
            else
                EXPECT_TRUE(Error.contains("version") && Error["version"].is_null()) << Case.Name;
        }
    }
}

TEST_F(CommandLine, RegistryErrorsAndMissingHost) {
    auto WrongType = [](const std::string& Type) {
        return "flprotocol: Invalid data type for 'ServerPath': ServerPath of "
               "HKEY_LOCAL_MACHINE\\Software\\Korvane\\OBRX4 is a " +
               Type +
               " in the Wine prefix's system.reg, where the host's folder is a string (REG_SZ): "
               "reinstall Halvora, or set it to the folder that holds Parmolet.ini.\n";
    };
    struct TCase {
        std::string SystemReg;
        int Code;
        std::string Err;
    };
    for (const TCase& Case : std::vector<TCase>{
             {RegistryText("[Software\\\\Other]\n"), 3, "flprotocol: Halvora not installed"},
             // One line: the value, where it was read, the type found, what to do.
             {RegistryText("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=dword:00000005\n"), 1,
              WrongType("REG_DWORD")},
             {RegistryText("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=hex:01,02\n"), 1,
              WrongType("REG_BINARY")},
         }) {
        std::filesystem::remove_all(Home.File("p"));
        std::string Prefix = MakeHost("p", Version5, Case.SystemReg);
        TRun Result = RunUtility({"--set=http"}, WithPrefix(Prefix));
        EXPECT_EQ(Result.Code, Case.Code) << Case.SystemReg;
        EXPECT_TRUE(Result.Err.starts_with(Case.Err)) << Result.Err;
        EXPECT_EQ(Ini(Prefix), Version5);
    }
}

// A system.reg cut short, or that is no registry file, is said to be damaged,
// naming the file, never taken for a registry without the host; a file whose
// lines are whole is read as Wine reads it, even one that ends before the key.
TEST_F(CommandLine, DamagedRegistryIsSaidNamingIt) {
    const size_t Key = Registry.find("[Software");
    const size_t Value = Registry.find("C:\\\\Host");
    ASSERT_NE(Key, std::string::npos);
    ASSERT_NE(Value, std::string::npos);
    const std::string Cut = " cannot be read: it ends before its last line is whole.\n";
    const std::string NotRegistry =
        " cannot be read: it does not start as a registry file (\"WINE REGISTRY Version 2\").\n";
    struct TCase {
        std::string SystemReg;
        int Code;
        std::string Said; // the end of standard error
    };
    for (const TCase& Case : std::vector<TCase>{
             {"", 5, NotRegistry},
             {Registry.substr(0, 10), 5, NotRegistry},
             {"REGEDIT4\n\n" + Registry.substr(Key), 5, NotRegistry},
             {Registry.substr(0, Key - 3), 5, Cut},
             {Registry.substr(0, Key + 5), 5, Cut},
             {Registry.substr(0, Value + 3), 5, Cut},
             {Registry.substr(0, Registry.size() - 1), 5, Cut},
             // Whole lines: as Wine reads them.
             {Registry.substr(0, Key), 3, ""},
             {Registry, 0, ""},
         }) {
        std::filesystem::remove_all(Home.File("p"));
        std::string Prefix = MakeHost("p", Version5, Case.SystemReg);
        TRun Result = RunUtility({"--status"}, WithPrefix(Prefix));
        std::string Label = std::to_string(Case.SystemReg.size()) + " bytes";
        EXPECT_EQ(Result.Code, Case.Code) << Label << ": " << Result.Err;
        if (Case.Code == 5) {
            EXPECT_EQ(Result.Err, "flprotocol: The registry " + Prefix + "/system.reg" + Case.Said)
                << Label;
        } else if (Case.Code == 3) {
            EXPECT_TRUE(Result.Err.starts_with("flprotocol: Halvora not installed")) << Result.Err;
        }
    }
}

// A file with another hard link is rewritten in place, which keeps at most
// InPlaceBound bytes to put back should the rewrite fail: a change near the
// start of a larger one is refused, --check foresees it, and both say why.
TEST_F(CommandLine, CheckForeseesTheInPlaceBound) {
    std::string Big = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\n";
    const std::string Comment = ";" + std::string(1022, 'x') + "\r\n";
    while (Big.size() <= (size_t(33) << 20))
        Big += Comment;
    std::string Prefix = MakeHost("big", Big);
    const std::string File = Prefix + "/drive_c/Host/Parmolet.ini";
    ASSERT_EQ(link(File.c_str(), Home.File("other-name").c_str()), 0);
    const std::string Why = ": it is rewritten in place, since it has 2 hard links, and it is "
                            "larger than the 32 MiB that such a rewrite keeps to put back should "
                            "it fail.\n";
    for (const auto& [Args, Said] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--set=http", "--check"}, "flprotocol: would fail: Unable to write to "},
             {{"--set=http"}, "flprotocol: Unable to write to "}}) {
        TRun Result = RunUtility(Args, WithPrefix(Prefix));
        EXPECT_EQ(Result.Code, 1) << Result.Err;
        EXPECT_TRUE(Result.Err.starts_with(Said)) << Result.Err;
        EXPECT_TRUE(Result.Err.ends_with(Why)) << Result.Err;
    }
    EXPECT_TRUE(Ini(Prefix) == Big);
}

// Makes Folder refuse new entries for every user, root too, for the object's
// life: immutable where the test runs as root, who passes every permission
// check, else without write permission.
class TFolderRefusingFiles {
public:
    explicit TFolderRefusingFiles(const std::string& AFolder) : Folder(AFolder) {
        Made = geteuid() == 0 ? SetImmutable(true) : chmod(Folder.c_str(), 0555) == 0;
    }
    ~TFolderRefusingFiles() {
        if (Made && (geteuid() == 0 ? !SetImmutable(false) : chmod(Folder.c_str(), 0755) != 0))
            ADD_FAILURE() << Folder << " still refuses new files";
    }
    TFolderRefusingFiles(const TFolderRefusingFiles&) = delete;
    TFolderRefusingFiles& operator=(const TFolderRefusingFiles&) = delete;
    bool IsMade() const { return Made; }

private:
    bool SetImmutable(bool On) const {
        int Fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (Fd < 0)
            return false;
        int Flags = 0;
        bool Done = ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
        Flags = On ? Flags | FS_IMMUTABLE_FL : Flags & ~FS_IMMUTABLE_FL;
        Done = Done && ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
        close(Fd);
        return Done;
    }
    std::string Folder;
    bool Made = false;
};

// Where the change cannot replace the file whole and is made in place,
// --check says so and why, in its text and in "in_place"; a replacement, and
// a run that would change nothing, keep today's text and give null. The write
// then goes as foreseen, and plain --set's line stays as scripts read it.
TEST_F(CommandLine, CheckSaysWhenTheChangeGoesInPlace) {
    const std::string Section = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\n";
    enum TBreak { Nothing, HardLink, LockedFolder };
    struct TCase {
        std::string Name;
        TBreak Break;
        std::string File;  // the host's file before the run
        std::string Check; // --check's line
        std::string Set;   // --set's line
        TJson InPlace;     // --check --json's "in_place"
    };
    const std::string Linked = " (in place, since it has 2 hard links)";
    const std::string Locked = " (in place, since its folder refuses new files)";
    for (const TCase& Case : std::vector<TCase>{
             {"a plain file", Nothing, Version5, "would change: ftp -> http\n",
              "changed: ftp -> http\n", nullptr},
             {"a hard-linked file", HardLink, Version5, "would change: ftp -> http" + Linked + "\n",
              "changed: ftp -> http\n", "it has 2 hard links"},
             {"a hard-linked file whose protocol stays", HardLink, Section + "Protocol=http\r\n",
              "would change: http (InitDir added)" + Linked + "\n",
              "changed: http (InitDir added)\n", "it has 2 hard links"},
             {"a hard-linked file that would not change", HardLink, WithHttp, "unchanged: http\n",
              "unchanged: http\n", nullptr},
             {"a folder that refuses new files", LockedFolder, Version5,
              "would change: ftp -> http" + Locked + "\n", "changed: ftp -> http\n",
              "its folder refuses new files"},
         }) {
        std::filesystem::remove_all(Home.File("p"));
        std::filesystem::remove(Home.File("other-name"));
        std::string Prefix = MakeHost("p", Case.File);
        const std::string Host = Prefix + "/drive_c/Host";
        if (Case.Break == HardLink) {
            ASSERT_EQ(link((Host + "/Parmolet.ini").c_str(), Home.File("other-name").c_str()), 0);
        }
        std::optional<TFolderRefusingFiles> Refusing;
        if (Case.Break == LockedFolder && !Refusing.emplace(Host).IsMade())
            SKIP_OUTSIDE_CI("no folder can be made to refuse root's new files here (chattr +i)");
        TRun Check = RunUtility({"--set=http", "--check"}, WithPrefix(Prefix));
        EXPECT_EQ(Check.Code, 0) << Case.Name << ": " << Check.Err;
        EXPECT_EQ(Check.Out, Case.Check) << Case.Name;
        TRun Json = RunUtility({"--set=http", "--check", "--json"}, WithPrefix(Prefix));
        TJson Object = Parsed(Json.Out);
        ASSERT_TRUE(Object.is_object()) << Case.Name << ": " << Json.Out;
        EXPECT_EQ(Object["check"], true) << Case.Name;
        EXPECT_TRUE(Object.contains("in_place")) << Case.Name;
        EXPECT_EQ(Object["in_place"], Case.InPlace) << Case.Name;
        EXPECT_EQ(Ini(Prefix), Case.File) << Case.Name << ": --check wrote";
        TRun Set = RunUtility({"--set=http"}, WithPrefix(Prefix));
        EXPECT_EQ(Set.Code, 0) << Case.Name << ": " << Set.Err;
        EXPECT_EQ(Set.Out, Case.Set) << Case.Name;
        EXPECT_EQ(Ini(Prefix), WithHttp) << Case.Name;
        // In place means the very file: its other name sees the change.
        if (Case.Break == HardLink) {
            EXPECT_EQ(ReadBytes(Home.File("other-name")), WithHttp) << Case.Name;
        }
        TRun Plain = RunUtility({"--set=http", "--json"}, WithPrefix(Prefix));
        EXPECT_FALSE(Parsed(Plain.Out).contains("in_place")) << Case.Name << ": " << Plain.Out;
    }
}

// A line that must be held whole and is longer than any line of an
// initialization file stops the read, and the message names the file.
TEST_F(CommandLine, OverlongLineNamesTheFile) {
    const std::string Long = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nProtocol=" +
                             std::string(size_t(17) << 20, 'a') + "\r\n";
    std::string Prefix = MakeHost("long", Long);
    for (const std::vector<std::string>& Args :
         std::vector<std::vector<std::string>>{{"--status"}, {"--set=ftp"}}) {
        TRun Result = RunUtility(Args, WithPrefix(Prefix));
        EXPECT_EQ(Result.Code, 5) << Args[0];
        EXPECT_TRUE(Result.Err.starts_with("flprotocol: " + Prefix +
                                           "/dosdevices/c:/Host/Parmolet.ini: A line longer "
                                           "than 16 MiB"))
            << Result.Err.substr(0, 300);
    }
    EXPECT_TRUE(Ini(Prefix) == Long);
}

// "before" and "after" are the protocols that the values mean, as the window
// shows them; the keys as they were and as they are, or would be, follow.
TEST_F(CommandLine, JsonOutputParses) {
    const std::string Section = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\n";
    struct TCase {
        std::vector<std::string> Args;
        std::string File; // the host's file before the run
        const char* Before;
        const char* After;
        bool Changed;
        TJson StoredBefore;
        TJson StoredAfter;
    };
    const TJson Http = {{"Protocol", "http"}, {"InitDir", "korvane/oBRX"}};
    const TJson None = {{"Protocol", nullptr}, {"InitDir", nullptr}};
    const TJson Upper = {{"Protocol", "FTP"}, {"InitDir", nullptr}};
    const TJson Bare = {{"Protocol", "http"}, {"InitDir", nullptr}};
    for (const TCase& Case : std::vector<TCase>{
             {{"--set=http", "--json"}, Version5, "ftp", "http", true, None, Http},
             {{"--set=http", "--json"}, WithHttp, "http", "http", false, Http, Http},
             {{"--status", "--json"}, WithHttp, "http", "http", false, Http, Http},
             // "FTP" is not exactly "ftp": the host uses HTTP.
             {{"--status", "--json"},
              Section + "Protocol=FTP\r\n",
              "http",
              "http",
              false,
              Upper,
              Upper},
             {{"--set=ftp", "--json"},
              Section + "Protocol=FTP\r\n",
              "http",
              "ftp",
              true,
              Upper,
              None},
             // The protocol stays, the file changes: InitDir is added.
             {{"--set=http", "--json"},
              Section + "Protocol=http\r\n",
              "http",
              "http",
              true,
              Bare,
              Http},
             {{"--set=http", "--json", "--check"}, Version5, "ftp", "http", true, None, Http},
         }) {
        std::string Label = Case.Args[0] + " on " + Case.File;
        std::filesystem::remove_all(Home.File("p"));
        std::string Prefix = MakeHost("p", Case.File);
        TRun Result = RunUtility(Case.Args, WithPrefix(Prefix + "/"));
        ASSERT_EQ(Result.Code, 0) << Result.Err;
        TJson Object = Parsed(Result.Out);
        ASSERT_TRUE(Object.is_object()) << Result.Out;
        EXPECT_EQ(Object["prefix"], Prefix);
        EXPECT_EQ(Object["config"]["windows"], "C:\\Host\\Parmolet.ini");
        EXPECT_EQ(Object["config"]["linux"], Prefix + "/dosdevices/c:/Host/Parmolet.ini");
        EXPECT_EQ(Object["version"], "5");
        EXPECT_EQ(Object["before"], Case.Before) << Label;
        EXPECT_EQ(Object["after"], Case.After) << Label;
        EXPECT_EQ(Object["stored_before"], Case.StoredBefore) << Label;
        EXPECT_EQ(Object["stored_after"], Case.StoredAfter) << Label;
        // What the file holds now, in the field scripts read before.
        EXPECT_EQ(Object["stored"], Object.contains("check") ? Case.StoredBefore : Case.StoredAfter)
            << Label;
        EXPECT_EQ(Object["changed"], Case.Changed) << Label;
        EXPECT_EQ(Object["wineserver_running"], false);
        // What the keys are said to be now is what the file holds now.
        TRun Again = RunUtility({"--status", "--json"}, WithPrefix(Prefix));
        EXPECT_EQ(Parsed(Again.Out)["stored_before"],
                  Object.contains("check") ? Case.StoredBefore : Case.StoredAfter)
            << Label;
    }

    // A host too old gives the version it has, and the file it was read from.
    std::filesystem::remove_all(Home.File("p"));
    std::string Prefix = MakeHost("p", "[System]\r\nCD_Version=4.9\r\n");
    TRun Old = RunUtility({"--set=http", "--json"}, WithPrefix(Prefix));
    EXPECT_EQ(Old.Code, 4);
    const TJson Error = Parsed(Old.Out)["error"];
    EXPECT_EQ(Error["kind"], "too-old") << Old.Out;
    EXPECT_EQ(Error["version"], "4.9") << Old.Out;
    EXPECT_EQ(Error["path"], Prefix + "/dosdevices/c:/Host/Parmolet.ini") << Old.Out;
    // A file without a version gives none, never the "4" it reads as.
    std::filesystem::remove_all(Home.File("p"));
    Prefix = MakeHost("p", "[System]\r\nOther=5\r\n");
    TRun Unversioned = RunUtility({"--status", "--json"}, WithPrefix(Prefix));
    EXPECT_EQ(Unversioned.Code, 4);
    const TJson NoVersion = Parsed(Unversioned.Out)["error"];
    EXPECT_EQ(NoVersion["kind"], "too-old") << Unversioned.Out;
    EXPECT_TRUE(NoVersion.contains("version") && NoVersion["version"].is_null()) << Unversioned.Out;
    EXPECT_NE(NoVersion["message"].get<std::string>().find("holds no CD_Version in [System]"),
              std::string::npos)
        << Unversioned.Out;
}

// Names that are not valid UTF-8, or that hold control characters, give valid
// JSON whose paths a script can pass back to --prefix, and quoted plain lines.
TEST_F(CommandLine, HostileNamesStayInTheirPlace) {
    TEnv NoPrefix = {{"HOME", Home.GetPath().string()}};
    std::string Latin = MakeHost("Games/caf\xe9\xff", Version5);
    std::string Forged = MakeHost(".local/share/bottles/bottles/x\x1b[31m\nforged", Version5);
    TRun List = RunUtility({"--list-prefixes"}, NoPrefix);
    EXPECT_EQ(List.Code, 0) << List.Err;
    EXPECT_EQ(List.Out, "'" + Home.File(".local/share/bottles/bottles/") +
                            "x'$'\\033''[31m'$'\\n''forged'\n'" + Home.File("Games/") +
                            "caf'$'\\351\\377'\n")
        << List.Out;
    TRun Json = RunUtility({"--list-prefixes", "--json"}, NoPrefix);
    TJson Array = Parsed(Json.Out);
    ASSERT_TRUE(Array.is_array()) << Json.Out;
    ASSERT_EQ(Array.size(), 2u);
    std::vector<std::string> Paths;
    for (const TJson& Entry : Array)
        Paths.push_back(PathOf(Entry["path"]));
    EXPECT_EQ(Paths, (std::vector<std::string>{Forged, Latin}));
    for (const std::string& Path : Paths) {
        TRun Status = RunUtility({"--status", "--json", "--prefix", Path}, NoPrefix);
        EXPECT_EQ(Status.Code, 0) << Status.Err;
        EXPECT_EQ(PathOf(Parsed(Status.Out)["prefix"]), Path);
    }
    TRun Several = RunUtility({"--status"}, NoPrefix);
    EXPECT_EQ(Several.Code, 2);
    EXPECT_EQ(Several.Err.find('\x1b'), std::string::npos) << Several.Err;
    EXPECT_EQ(std::count(Several.Err.begin(), Several.Err.end(), '\n'), 3) << Several.Err;
}

TEST_F(CommandLine, PrefixThroughALinkOrLauncherAndTheListing) {
    std::string Real = MakeHost("Games/halvora", Version5);
    std::filesystem::create_directory_symlink(Real, Home.File("link"));
    TRun Linked = RunUtility({"--set=http", "--prefix=" + Home.File("link") + "/"},
                             {{"HOME", Home.GetPath().string()}});
    EXPECT_EQ(Linked.Code, 0) << Linked.Err;
    EXPECT_EQ(Ini(Real), WithHttp);

    // Found without WINEPREFIX: one launcher prefix is used, two need --prefix.
    TEnv NoPrefix = {{"HOME", Home.GetPath().string()}};
    EXPECT_EQ(RunUtility({"--status"}, NoPrefix).Out, "http\n");
    std::string Second = MakeHost(".cxoffice/Halvora", Version5);
    TRun Several = RunUtility({"--status"}, NoPrefix);
    EXPECT_EQ(Several.Code, 2);
    EXPECT_NE(Several.Err.find(Second + " (CrossOver, Halvora)"), std::string::npos) << Several.Err;
    TRun List = RunUtility({"--list-prefixes"}, NoPrefix);
    EXPECT_EQ(List.Code, 0);
    EXPECT_EQ(List.Out, Real + "\n" + Second + "\n");
    TRun Json = RunUtility({"--list-prefixes", "--json"}, NoPrefix);
    TJson Array = Parsed(Json.Out);
    ASSERT_EQ(Array.size(), 2u) << Json.Out;
    EXPECT_EQ(Array[0]["launcher"], "Lutris");
    EXPECT_EQ(Array[1]["name"], "Halvora");
    const passwd* Me = getpwuid(geteuid());
    ASSERT_NE(Me, nullptr);
    EXPECT_EQ(Array[0]["owner"], Me->pw_name);

    // ~/.wine is used, and standard error names the others that hold the host.
    std::string Default = MakeHost(".wine", Version5);
    TRun Used = RunUtility({"--status"}, NoPrefix);
    EXPECT_EQ(Used.Code, 0);
    EXPECT_TRUE(Used.Err.starts_with("flprotocol: using " + Default + ";")) << Used.Err;
    EXPECT_NE(Used.Err.find("\n  " + Second + " (CrossOver, Halvora)"), std::string::npos);
    EXPECT_NE(Used.Err.find("\n  " + Real + " (Lutris, halvora)"), std::string::npos);

    TRun None = RunUtility({"--list-prefixes", "--json"}, {{"HOME", Home.File("nobody")}});
    EXPECT_EQ(None.Code, 3);
    EXPECT_TRUE(None.Err.starts_with("flprotocol: Halvora not installed\nIf it is installed in "
                                     "another Wine prefix, name that prefix with --prefix DIR or "
                                     "WINEPREFIX=DIR.\nLooked for the host's registry key in:\n  "))
        << None.Err;
    EXPECT_EQ(Parsed(None.Out)["error"]["kind"], "not-installed") << None.Out;
}

// A running Wine server, faked by a held lock where the prefix's wineserver
// file sends the search (a folder of /tmp of this test's own): the warning
// says how to end it, with a command that a shell takes as it stands.
TEST_F(CommandLine, RunningWineServerIsWarnedOf) {
    std::string Prefix = MakeHost("my pfx", Version5);
    char Root[] = "/tmp/flp-wine-XXXXXX";
    ASSERT_NE(mkdtemp(Root), nullptr);
    struct stat Status;
    ASSERT_EQ(stat(Prefix.c_str(), &Status), 0);
    char Server[64];
    std::snprintf(Server, sizeof Server, "/server-%llx-%llx",
                  static_cast<unsigned long long>(Status.st_dev),
                  static_cast<unsigned long long>(Status.st_ino));
    std::string Folder = Root + std::string(Server);
    ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);
    WriteBytes(Prefix + "/wineserver", std::string(Root).substr(5) + "\n");
    int Lock = open((Folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock Held {};
    Held.l_type = F_WRLCK;
    Held.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(Lock, F_SETLK, &Held), 0);
    TRun Result = RunUtility({"--status", "--json"}, WithPrefix(Prefix));
    close(Lock);
    std::filesystem::remove_all(Root);
    EXPECT_EQ(Result.Code, 0);
    EXPECT_EQ(Result.Err, "flprotocol: warning: a Wine server is running for " + Prefix +
                              "; the registry on disk may not show a change made since it "
                              "started. End it with: WINEPREFIX='" +
                              Prefix + "' wineserver -k\n");
    EXPECT_EQ(Parsed(Result.Out)["wineserver_running"], true) << Result.Out;
}

// A WINEPREFIX that Wine refuses must not fall back to ~/.wine.
TEST_F(CommandLine, RefusedWinePrefixTouchesNoPrefix) {
    std::string Default = MakeHost(".wine", Version5);
    for (const char* Value : {"Games/halvora", "", "~/.wine"}) {
        TRun Result =
            RunUtility({"--set=http"}, {{"HOME", Home.GetPath().string()}, {"WINEPREFIX", Value}});
        EXPECT_EQ(Result.Code, 2) << Value;
        EXPECT_EQ(Result.Err, "flprotocol: The Wine prefix \"" + std::string(Value) +
                                  "\" given in WINEPREFIX is not an absolute path." + TryHelp);
        EXPECT_EQ(Ini(Default), Version5);
    }
}

// The exit codes, the options and the JSON kinds that --help gives are those
// of the manual page and README.
TEST_F(CommandLine, HelpManualAndReadmeAgree) {
    std::string Help = RunUtility({"--help"}, {}).Out;
    std::string Manual = ReadBytes(FLP_SOURCE_DIR "/packaging/linux/flprotocol.1.in");
    std::string Readme = ReadBytes(FLP_SOURCE_DIR "/README.md");
    // The manual page as its reader sees the words: no escapes, one line.
    Manual = std::regex_replace(Manual, std::regex("\\\\-"), "-");
    Manual = std::regex_replace(Manual, std::regex("\\\\\\(dq"), "\"");
    Manual = std::regex_replace(Manual, std::regex("\n\\.[A-Z]+ ?"), "\n");
    Manual = std::regex_replace(Manual, std::regex("\n"), " ");
    for (const TExitCodeRow& Row : ExitCodeTable()) {
        std::string Code = std::to_string(Row.Code);
        EXPECT_NE(Help.find("  " + Code + "  " + Row.Meaning + "\n"), std::string::npos) << Code;
        EXPECT_NE(Manual.find(" " + Code + " " + Row.Meaning + " "), std::string::npos) << Code;
        EXPECT_NE(Readme.find("| " + Code + " | `" + Row.Kind + "` | " + Row.Meaning + " |"),
                  std::string::npos)
            << Code;
    }
    std::smatch Match;
    for (std::string Rest = Help; std::regex_search(Rest, Match, std::regex("--[a-z-]+"));
         Rest = Match.suffix()) {
        EXPECT_NE(Manual.find(Match.str()), std::string::npos) << Match.str();
    }
}

// The manual page as its reader sees it, set by groff on lines long enough
// that each paragraph is one; nullopt when groff is not installed.
std::optional<std::string> ManualText() {
    std::string Groff;
    std::string_view Path = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (size_t Start = 0; Start <= Path.size() && Groff.empty();) {
        size_t End = std::min(Path.find(':', Start), Path.size());
        std::string Candidate = std::string(Path.substr(Start, End - Start)) + "/groff";
        if (access(Candidate.c_str(), X_OK) == 0)
            Groff = Candidate;
        Start = End + 1;
    }
    if (Groff.empty())
        return std::nullopt;
    TRun Set = RunUtility({"-man", "-Tascii", "-P", "-cbou", "-rLL=5000n", "-rHY=0",
                           FLP_SOURCE_DIR "/packaging/linux/flprotocol.1.in"},
                          {}, false, Groff);
    EXPECT_EQ(Set.Code, 0) << Set.Err;
    return Set.Out;
}

// The lines of Text after the one that is Heading, up to the next heading:
// in the manual page a line that starts with a letter, in README one that
// starts with Mark.
std::vector<std::string> Section(const std::string& Text, const std::string& Heading,
                                 const std::string& Mark = "") {
    std::vector<std::string> Lines;
    std::istringstream Stream(Text);
    bool In = false;
    for (std::string Line; std::getline(Stream, Line);) {
        bool IsHeading =
            Mark.empty() ? !Line.empty() && std::isalpha(Line[0] & 0xff) : Line.starts_with(Mark);
        if (IsHeading) {
            if (In)
                break;
            In = Line == Heading;
        } else if (In) {
            Lines.push_back(Line);
        }
    }
    return Lines;
}

// The names of an object's keys, those of the objects inside it too.
void KeyNames(const TJson& Value, std::set<std::string>& Names) {
    if (Value.is_object())
        for (const auto& [Key, Inner] : Value.items()) {
            Names.insert(Key);
            KeyNames(Inner, Names);
        }
    else if (Value.is_array())
        for (const TJson& Inner : Value)
            KeyNames(Inner, Names);
}

// The manual page names every place the search looks through, as the
// program lists them when it finds nothing there (each to the folder that
// holds the records), and every variable of the environment that moves
// what the program uses, each shown here to move it.
void ExpectPlacesAndVariablesNamed(const std::string& Page, const TTempDir& Home) {
    const std::string Empty = Home.File("empty");
    std::filesystem::create_directory(Empty);
    TRun Looked = RunUtility({"--status"}, {{"HOME", Empty}});
    ASSERT_EQ(Looked.Code, 3) << Looked.Err;
    std::istringstream Lines(Looked.Err);
    size_t Places = 0;
    for (std::string Line; std::getline(Lines, Line);) {
        if (!Line.starts_with("  " + Empty + "/"))
            continue;
        std::string Place = "~" + Line.substr(2 + Empty.size());
        for (const char* End : {" (", "/*", "/steamapps/"})
            Place = Place.substr(0, Place.find(End));
        EXPECT_NE(Page.find(Place), std::string::npos) << Place;
        ++Places;
    }
    EXPECT_GT(Places, 20u) << Looked.Err;

    // The variables under ENVIRONMENT: its tags, each naming one or two.
    std::set<std::string> Named;
    std::smatch Match;
    for (const std::string& Line : Section(Page, "ENVIRONMENT"))
        if (Line.starts_with("       ") && Line[7] != ' ')
            for (std::string Rest = Line; std::regex_search(Rest, Match, std::regex("[A-Z_]{4,}"));
                 Rest = Match.suffix())
                Named.insert(Match.str());
    const std::string Moved = Home.File("moved");
    struct TVariable {
        std::string Name;
        std::string Shows; // what standard error then names
    };
    const TVariable Variables[] = {
        {"HOME", Moved + "/.wine"},
        {"WINEPREFIX", Moved + " is not a Wine prefix"},
        {"XDG_DATA_HOME", Moved + "/bottles/bottles/*"},
        {"XDG_CONFIG_HOME", Moved + "/heroic/GamesConfig/*.json"},
    };
    std::set<std::string> Expected = {"DISPLAY", "WAYLAND_DISPLAY"}; // the window's
    for (const TVariable& Variable : Variables) {
        TEnv Env = {{Variable.Name, Moved}};
        if (Variable.Name != "HOME")
            Env.emplace_back("HOME", Empty);
        TRun Run = RunUtility({"--status"}, Env);
        EXPECT_NE(Run.Err.find(Variable.Shows), std::string::npos) << Variable.Name << Run.Err;
        Expected.insert(Variable.Name);
    }
    EXPECT_EQ(Named, Expected);
}

// What the manual page says of the program is what the program does: the
// options it names are those the program takes and --help gives, its exit
// codes are the program's table, its launchers (and README's and --help's)
// are those the search goes through, in its order, its --json entry names
// every key the program prints, and it names every place and variable.
TEST_F(CommandLine, ManualPageAndReadmeNameWhatTheProgramDoes) {
    std::optional<std::string> Page = ManualText();
    if (!Page) {
        if (std::getenv("CI"))
            FAIL() << "groff is not installed (package groff-base)";
        GTEST_SKIP() << "groff is not installed (package groff-base)";
    }
    std::string Help = RunUtility({"--help"}, {}).Out;
    auto Options = [](const std::string& Text) {
        std::set<std::string> Found;
        std::smatch Match;
        for (std::string Rest = Text; std::regex_search(Rest, Match, std::regex("--[a-z-]+"));
             Rest = Match.suffix())
            Found.insert(Match.str());
        return Found;
    };
    EXPECT_EQ(Options(*Page), Options(Help));
    for (const std::string& Option : Options(*Page)) {
        TRun Run = RunUtility({Option}, {{"HOME", Home.File("nobody")}});
        EXPECT_EQ(Run.Err.find("unknown option"), std::string::npos) << Run.Err;
    }

    // Under "With arguments": "CODE  MEANING (KIND)", and what else holds for it.
    std::vector<std::string> Status = Section(*Page, "EXIT STATUS");
    auto Arguments = std::find_if(Status.begin(), Status.end(), [](const std::string& Line) {
        return Line.find("With arguments") != std::string::npos;
    });
    ASSERT_NE(Arguments, Status.end());
    std::vector<std::string> Rows, Table;
    std::smatch Match;
    for (auto Line = Arguments; Line != Status.end(); ++Line)
        if (std::regex_match(*Line, Match, std::regex(" +([0-9]+) +(.*) \\(([a-z-]+)\\)(;.*)?")))
            Rows.push_back(Match[1].str() + " " + Match[2].str() + " (" + Match[3].str() + ")");
    for (const TExitCodeRow& Row : ExitCodeTable())
        Table.push_back(std::to_string(Row.Code) + " " + Row.Meaning + " (" + Row.Kind + ")");
    EXPECT_EQ(Rows, Table);

    // The page's bullets and README's table rows, each starting with the
    // launcher's name.
    std::vector<std::string> Names = LauncherNames();
    std::vector<std::string> Bullets, TableRows, HelpNames;
    std::string HelpLine = std::regex_replace(Help, std::regex("\n"), " ");
    ASSERT_TRUE(std::regex_search(HelpLine, Match, std::regex("launchers \\(([^)]*)\\)")));
    std::string HelpList = Match[1];
    for (size_t Start = 0; Start <= HelpList.size();) {
        size_t End = std::min(HelpList.find(", ", Start), HelpList.size());
        HelpNames.push_back(HelpList.substr(Start, End - Start));
        Start = End + 2;
    }
    EXPECT_EQ(HelpNames, Names);
    for (const std::string& Line : Section(*Page, "WHERE THE HOST IS LOOKED FOR"))
        if (std::regex_match(Line, Match, std::regex(" +o ([^ :]+)[ :].*")))
            Bullets.push_back(Match[1]);
    EXPECT_EQ(Bullets, Names);
    std::string Readme = ReadBytes(FLP_SOURCE_DIR "/README.md");
    for (const std::string& Line : Section(Readme, "## Where it looks for the Wine prefix", "## "))
        if (std::regex_match(Line, Match, std::regex(" *\\| ([A-Za-z]+)[^|]*\\|.*")) &&
            Match[1] != "launcher")
            TableRows.push_back(Match[1]);
    EXPECT_EQ(TableRows, Names);

    // Every key of the objects that --json prints, named in its entry; the
    // listing's keys, all of them and no other, in its sentence.
    std::string Json;
    for (const std::string& Line : Section(*Page, "OPTIONS"))
        if (Line.starts_with("       --json "))
            Json = Line;
    ASSERT_FALSE(Json.empty());
    std::string Prefix = MakeHost(".cxoffice/Halvora", Version5);
    std::set<std::string> Printed;
    for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
             {"--set=http", "--check", "--json"}, {"--status", "--json", "--prefix=/nowhere"}})
        KeyNames(Parsed(RunUtility(Args, WithPrefix(Prefix)).Out), Printed);
    ASSERT_TRUE(Printed.contains("check") && Printed.contains("error"));
    for (const std::string& Key : Printed)
        EXPECT_TRUE(std::regex_search(Json, std::regex("\\b" + Key + "\\b"))) << Key;
    TJson Listed = Parsed(RunUtility({"--list-prefixes", "--json"}, {{"HOME", Home.File("")}}).Out);
    ASSERT_TRUE(Listed.is_array() && Listed.size() == 1) << Listed;
    std::set<std::string> ListKeys, Named;
    KeyNames(Listed, ListKeys);
    ASSERT_TRUE(std::regex_search(Json, Match, std::regex("array of ([^.]*)\\.")));
    std::string Words = std::regex_replace(Match[1].str(), std::regex(",? and |, "), " ");
    std::istringstream Stream(Words);
    for (std::string Word; Stream >> Word;)
        Named.insert(Word);
    EXPECT_EQ(Named, ListKeys);
    ExpectPlacesAndVariablesNamed(*Page, Home);
}

} // namespace
