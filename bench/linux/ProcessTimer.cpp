// Times whole processes: each group's commands run in turn, one per round,
// the groups interleaved round by round, and prints each group's median
// wall-clock milliseconds from the start of the process to its end, and the
// most resident memory (KiB) any of its runs took.
//   process_timer ROUNDS [--evict LIST] -- LABEL CMD [ARG...] [++ CMD [ARG...]]... [-- LABEL
//   ...]...
// With --evict, every file named in LIST (one path a line) is written back
// and dropped from the page cache before each run, so that the run reads
// them from the disk: a cold cache.
// A group with several commands ("++") runs them alternately, so that a
// command that changes a file finds something to change each time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct TGroup {
    std::string Label;
    std::vector<std::vector<std::string>> Commands;
    std::vector<double> Times;
    long PeakKib = 0;
};

std::vector<std::string> Evicted;

void EvictFiles() {
    for (const std::string& Path : Evicted) {
        int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (Fd < 0 || ::fdatasync(Fd) != 0 || ::posix_fadvise(Fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
            std::fprintf(stderr, "process_timer: cannot evict %s\n", Path.c_str());
            std::exit(1);
        }
        ::close(Fd);
    }
}

double RunOnce(const std::vector<std::string>& Command, long& PeakKib) {
    EvictFiles();
    std::vector<char*> Argv;
    for (const std::string& Arg : Command)
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", 1, 0);
    auto Start = std::chrono::steady_clock::now();
    pid_t Pid;
    if (posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0) {
        std::fprintf(stderr, "process_timer: cannot start %s\n", Argv[0]);
        std::exit(1);
    }
    int Status = 0;
    struct rusage Usage {};
    wait4(Pid, &Status, 0, &Usage);
    PeakKib = std::max(PeakKib, Usage.ru_maxrss);
    auto End = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&Actions);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "process_timer: %s failed\n", Argv[0]);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(End - Start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: process_timer ROUNDS -- LABEL CMD [ARG...] ...\n");
        return 2;
    }
    int Rounds = std::atoi(argv[1]);
    std::vector<TGroup> Groups;
    for (int I = 2; I < argc; ++I) {
        std::string Arg = argv[I];
        if (Arg == "--evict" && Groups.empty() && I + 1 < argc) {
            std::ifstream List(argv[++I]);
            for (std::string Path; std::getline(List, Path);)
                Evicted.push_back(Path);
        } else if (Arg == "--") {
            if (I + 1 < argc)
                Groups.push_back({argv[++I], {{}}, {}});
        } else if (Arg == "++") {
            Groups.back().Commands.emplace_back();
        } else if (!Groups.empty()) {
            Groups.back().Commands.back().push_back(Arg);
        }
    }
    for (TGroup& Group : Groups) // warm up
        for (const auto& Command : Group.Commands)
            RunOnce(Command, Group.PeakKib);
    for (int Round = 0; Round < Rounds; ++Round)
        for (TGroup& Group : Groups)
            Group.Times.push_back(
                RunOnce(Group.Commands[Round % Group.Commands.size()], Group.PeakKib));
    for (TGroup& Group : Groups) {
        std::sort(Group.Times.begin(), Group.Times.end());
        size_t N = Group.Times.size();
        double Median =
            N % 2 ? Group.Times[N / 2] : (Group.Times[N / 2 - 1] + Group.Times[N / 2]) / 2;
        std::printf("%s %.3f %ld\n", Group.Label.c_str(), Median, Group.PeakKib);
    }
    return 0;
}
