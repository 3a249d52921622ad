// Another program rewrites the host's file every 2 ms while the utility
// switches it back and forth; counts the updates of the other program that an
// edit of older content replaced, and those kept beside the file because two
// came in during one switch.
//   concurrent_writer [SWITCHES]   (2000 by default)
#include "host/HostProduct.h"
#include "platform/profile/IniFiles.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the other program saw, shared between the two processes.
struct TOtherWriter {
    std::atomic<long> Updates{0};
    std::atomic<long> Lost{0}; // times it found a counter below the one it wrote last
    std::atomic<bool> Stop{false};
};

std::string ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Bytes;
    Bytes << In.rdbuf();
    return Bytes.str();
}

long CounterIn(const std::string& Bytes) {
    size_t At = Bytes.find("Counter=");
    return At == std::string::npos ? -1 : std::atol(Bytes.c_str() + At + 8);
}

void RunOtherWriter(const std::string& Path, TOtherWriter& Shared) {
    long Counter = CounterIn(ReadAll(Path));
    while (!Shared.Stop) {
        std::string Bytes = ReadAll(Path);
        size_t At = Bytes.find("Counter=") + 8;
        if (CounterIn(Bytes) < Counter)
            ++Shared.Lost;
        Bytes.replace(At, Bytes.find('\r', At) - At, std::to_string(++Counter));
        std::ofstream(Path + ".other", std::ios::binary) << Bytes;
        std::rename((Path + ".other").c_str(), Path.c_str());
        Shared.Updates = Counter;
        const timespec Pause = {0, 2'000'000};
        nanosleep(&Pause, nullptr);
    }
}

} // namespace

int main(int argc, char** argv) {
    long Wanted = argc > 1 ? std::atol(argv[1]) : 2000;
    char Template[] = "/tmp/flp-concurrent-XXXXXX";
    std::string Dir = mkdtemp(Template);
    std::string Path = Dir + "/t.ini";
    std::ofstream(Path, std::ios::binary)
        << "[System]\r\nCD_Version=5\r\n[Other]\r\nCounter=0\r\n[Freshlane]\r\n";
    void* Memory = mmap(nullptr, sizeof(TOtherWriter), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    auto& Shared = *new (Memory) TOtherWriter;
    pid_t Child = fork();
    if (Child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        RunOtherWriter(Path, Shared);
        _exit(0);
    }
    long Switches = 0, Refused = 0, KeptBeside = 0;
    for (long Tried = 0; Switches < Wanted; ++Tried) {
        try {
            StoreProtocol(Path, Tried % 2 == 0 ? "http" : "ftp");
            ++Switches;
        } catch (const EIniFileException& E) {
            if (E.GetMessage() == "Unable to write to " + Path) {
                ++Refused;
                continue;
            }
            // Two updates in one switch: the earlier is kept beside the file.
            ++KeptBeside;
            for (const auto& Entry : std::filesystem::directory_iterator(Dir))
                if (Entry.path().filename().string().ends_with(".tmp"))
                    std::filesystem::remove(Entry.path());
        }
    }
    Shared.Stop = true;
    waitpid(Child, nullptr, 0);
    std::printf("%ld switches (%ld refused after ten attempts, %ld with an update kept beside the "
                "file), %ld updates of the other program, %ld lost\n",
                Switches, Refused, KeptBeside, Shared.Updates.load(), Shared.Lost.load());
    std::filesystem::remove_all(Dir);
    return Shared.Lost == 0 ? 0 : 1;
}
