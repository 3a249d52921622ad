// The command line switching the host's file while another program saves it
// over and over, replacing it each time as editors do.
#include "tests/TestSupport.h"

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

long CounterIn(const std::string& Bytes) {
    size_t At = Bytes.find("Counter=");
    return At == std::string::npos ? -1 : std::atol(Bytes.c_str() + At + 8);
}

// A hundred switches back and forth while the other program saves the file
// every 2 ms with its counter one up, up to 20 times during each run (fewer
// than the attempts a switch makes, so that a machine too busy to make one
// in 2 ms still gets through): every run ends in exit code 0, and the file
// ends with the other program's last update, so none of its updates was lost
// to a switch.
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
        for (long Counter = 1; !Stop; ++Counter) {
            SavesLeft.wait(0);
            if (Stop)
                break;
            --SavesLeft;
            std::string Bytes = ReadBytes(Ini);
            size_t At = Bytes.find("Counter=") + 8;
            Bytes.replace(At, Bytes.find('\r', At) - At, std::to_string(Counter));
            WriteBytes(Temporary, Bytes);
            std::rename(Temporary.c_str(), Ini.c_str());
            Saved = Counter;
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
