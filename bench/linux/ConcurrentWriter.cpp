// Another program rewrites the host's file every PAUSE microseconds while the
// utility switches it back and forth. Counts the swaps back (an update of the
// other program came in between the check and the swap), the times the other
// program read a counter older than its last (it read the file in the moment
// between such a swap and its swap back, or an update of it was lost), the
// updates kept beside the file because two came in during one switch, and
// whether the file ends with the other program's last update.
//   concurrent_writer [SWITCHES [PAUSE]]   (2000 switches, 2000 us by default)
#include "host/HostProduct.h"
#include "platform/files/linux/FileReplace.h"
#include "platform/profile/IniFiles.h"

#include <atomic>
#include <chrono>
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
    std::atomic<long> Older{0}; // times it found a counter below the one it wrote last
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

void RunOtherWriter(const std::string& Path, long PauseUs, TOtherWriter& Shared) {
    long Counter = CounterIn(ReadAll(Path));
    while (!Shared.Stop) {
        std::string Bytes = ReadAll(Path);
        size_t At = Bytes.find("Counter=") + 8;
        if (CounterIn(Bytes) < Counter)
            ++Shared.Older;
        Bytes.replace(At, Bytes.find('\r', At) - At, std::to_string(++Counter));
        std::ofstream(Path + ".other", std::ios::binary) << Bytes;
        std::rename((Path + ".other").c_str(), Path.c_str());
        Shared.Updates = Counter;
        const timespec Pause = {0, PauseUs * 1000};
        if (PauseUs > 0)
            nanosleep(&Pause, nullptr);
    }
}

long SwapsBack = 0;

void CountSwapsBack(TReplaceStep Step, void*) {
    if (Step == TReplaceStep::SwappingBack)
        ++SwapsBack;
}

} // namespace

int main(int argc, char** argv) {
    long Wanted = argc > 1 ? std::atol(argv[1]) : 2000;
    long PauseUs = argc > 2 ? std::atol(argv[2]) : 2000;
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
        RunOtherWriter(Path, PauseUs, Shared);
        _exit(0);
    }
    SetReplaceHook(CountSwapsBack, nullptr);
    long Switches = 0, Refused = 0, KeptBeside = 0;
    auto Start = std::chrono::steady_clock::now();
    for (long Tried = 0; Switches < Wanted; ++Tried) {
        try {
            StoreProtocol(Path, Tried % 2 == 0 ? "http" : "ftp");
            ++Switches;
        } catch (const EIniFileException& E) {
            if (E.GetMessage() == UnableToWriteMessage(Path)) {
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
    std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
    Shared.Stop = true;
    waitpid(Child, nullptr, 0);
    bool Kept = CounterIn(ReadAll(Path)) == Shared.Updates;
    std::printf("%ld switches (%ld refused, %ld with an update kept beside the file), %.2f ms a "
                "switch, %ld swaps back; %ld updates of the other program, which read an older "
                "counter %ld times; its last update %s\n",
                Switches, Refused, KeptBeside,
                Took.count() / static_cast<double>(Switches + Refused), SwapsBack,
                Shared.Updates.load(), Shared.Older.load(), Kept ? "is in place" : "is lost");
    std::filesystem::remove_all(Dir);
    return Kept ? 0 : 1;
}
