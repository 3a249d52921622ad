// The command line switching the host's file while another program saves it
// over and over, replacing it each time as editors do.
#include "tests/linux/TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// Runs flprotocol with Args on Prefix; its exit code, and standard error in Err.
int RunOn(const std::string& Prefix, const std::string& Home, std::vector<std::string> Args,
          const std::string& Err) {
    Args.insert(Args.begin(), FLP_BINARY);
    std::vector<char*> Argv;
    for (std::string& Arg : Args)
        Argv.push_back(Arg.data());
    Argv.push_back(nullptr);
    std::string Vars[] = {"WINEPREFIX=" + Prefix, "HOME=" + Home, "LANG=C.UTF-8"};
    std::vector<char*> Envp;
    for (std::string& Var : Vars)
        Envp.push_back(Var.data());
    Envp.push_back(nullptr);
    posix_spawn_file_actions_t Files;
    posix_spawn_file_actions_init(&Files);
    posix_spawn_file_actions_addopen(&Files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Files, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t Child;
    int Spawned = posix_spawn(&Child, Argv[0], &Files, nullptr, Argv.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Files);
    if (Spawned != 0)
        return -1;
    int Status = 0;
    waitpid(Child, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// The name of the replacement a run is making in Folder, or empty when none
// is: the utility writes a change to ".NAME.flp-PID-RANDOM.tmp" beside the file.
std::string ReplacementInProgress(const std::string& Folder) {
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error)) {
        std::string Name = Entry.path().filename().string();
        if (Name.starts_with(".Parmolet.ini.flp-") && Name.ends_with(".tmp"))
            return Name;
    }
    return {};
}

long CounterIn(const std::string& Bytes) {
    size_t At = Bytes.find("Counter=");
    return At == std::string::npos ? -1 : std::atol(Bytes.c_str() + At + 8);
}

// A hundred switches back and forth while the other program saves the file
// every 2 ms with its counter one up, up to 20 times during each run (fewer
// than the attempts a switch makes, so that a machine too busy to make one
// in 2 ms still gets through): every run ends in exit code 0, and the file
// ends with the other program's last update, so none of its updates was lost
// to a switch. The other program saves at most once while one replacement is
// being made: two saves inside one, from the check to the look at what the
// swap took out, leave its earlier save beside the file and fail the run by
// design (ConcurrentWriter's BetweenTheCheckAndTheSwapBack), and a machine
// busy enough to stall a run there for 2 ms would give that now and then.
TEST(ConcurrentRuns, SavesOfAnotherProgramNeverFailASwitch) {
    TTempDir Home;
    std::string Prefix = Home.File("prefix");
    std::filesystem::create_directories(Prefix + "/drive_c/Host");
    std::filesystem::create_directories(Prefix + "/dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", Prefix + "/dosdevices/c:");
    WriteBytes(
        Prefix + "/system.reg",
        RegistryText("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"C:\\\\Host\"\n", "win32"));
    const std::string Ini = Prefix + "/drive_c/Host/Parmolet.ini";
    WriteBytes(Ini, "[System]\r\nCD_Version=5\r\n[Other]\r\nCounter=0\r\n");

    std::atomic<bool> Stop = false;
    std::atomic<long> Saved = 0;
    std::atomic<int> SavesLeft = 0; // in the run going on
    std::thread Other([&] {
        const std::string Temporary = Ini + ".other";
        const std::string Folder = Prefix + "/drive_c/Host";
        std::string SavedDuring; // the replacement the last save fell in
        for (long Counter = 1; !Stop;) {
            SavesLeft.wait(0);
            if (Stop)
                break;
            if (std::string Now = ReplacementInProgress(Folder);
                !Now.empty() && Now == SavedDuring) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            --SavesLeft;
            std::string Bytes = ReadBytes(Ini);
            size_t At = Bytes.find("Counter=") + 8;
            Bytes.replace(At, Bytes.find('\r', At) - At, std::to_string(Counter));
            WriteBytes(Temporary, Bytes);
            SavedDuring = ReplacementInProgress(Folder);
            std::rename(Temporary.c_str(), Ini.c_str());
            // A replacement begun between the look and the rename holds this save too.
            if (std::string After = ReplacementInProgress(Folder); !After.empty())
                SavedDuring = After;
            Saved = Counter++;
            // The pace of the other program, not a wait for anything.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::string> Failures;
    for (int Run = 0; Run < 100; ++Run) {
        std::string Err = Home.File("err");
        SavesLeft = 20;
        SavesLeft.notify_one();
        int Code = RunOn(Prefix, Home.GetPath().string(),
                         {"--set", Run % 2 ? "ftp" : "http", "--quiet"}, Err);
        if (Code != 0)
            Failures.push_back("run " + std::to_string(Run) + ": exit " + std::to_string(Code) +
                               ": " + ReadBytes(Err));
    }
    Stop = true;
    SavesLeft = 1;
    SavesLeft.notify_one();
    Other.join();
    EXPECT_EQ(Failures, std::vector<std::string>());
    ASSERT_GT(Saved, 0);
    EXPECT_EQ(CounterIn(ReadBytes(Ini)), Saved);
}

} // namespace
