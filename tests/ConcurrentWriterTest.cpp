// Another program changes the file while it is being edited: its update must
// never be replaced by an edit of the older content.
#include "host/HostProduct.h"
#include "platform/files/FileReplace.h"
#include "platform/profile/IniFiles.h"
#include "platform/profile/ProfileApi.h"
#include "tests/TestSupport.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TChangeCase {
    const char* Name;
    // Prepares the folder; the file read is t.ini.
    std::function<void(const TTempDir&)> Setup;
    // What the other program does after the read.
    std::function<void(const TTempDir&)> Change;
    // What t.ini holds afterwards, when it is there.
    std::string After;
};

void PrintTo(const TChangeCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

void ReplaceByRename(const std::string& Path, const std::string& Bytes) {
    WriteBytes(Path + ".other", Bytes);
    ASSERT_EQ(std::rename((Path + ".other").c_str(), Path.c_str()), 0);
}

// Overwrites the file's bytes without changing its inode, size or timestamp.
void RewriteKeepingTimestamp(const std::string& Path, const std::string& Bytes) {
    struct stat St;
    ASSERT_EQ(stat(Path.c_str(), &St), 0);
    int Fd = open(Path.c_str(), O_WRONLY);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(pwrite(Fd, Bytes.data(), Bytes.size(), 0), static_cast<ssize_t>(Bytes.size()));
    const timespec Times[2] = {St.st_atim, St.st_mtim};
    ASSERT_EQ(futimens(Fd, Times), 0);
    close(Fd);
}

// A file system that keeps whole seconds: the file changed this second.
void StampThisSecond(const std::string& Path) {
    timespec Now;
    clock_gettime(CLOCK_REALTIME, &Now);
    const timespec Times[2] = {{Now.tv_sec, 0}, {Now.tv_sec, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0);
}

const std::string Read = "[S]\nk=1\n";
const std::string Other = "[S]\nk=2\n";

class ChangedAfterRead : public testing::TestWithParam<TChangeCase> {};

TEST_P(ChangedAfterRead, IsNotReplaced) {
    const TChangeCase& Case = GetParam();
    TTempDir Dir;
    Case.Setup(Dir);
    std::string Path = Dir.File("t.ini");
    std::vector<std::string> Entries;
    {
        TFileVersion Version(Path);
        Case.Change(Dir);
        Entries = Dir.Entries();
        const std::string_view Pieces[] = {"[S]\nk=mine\n"};
        EXPECT_EQ(ReplaceWholeFile(Path, Version, Pieces), TReplaceResult::Changed);
    }
    if (!Case.After.empty())
        EXPECT_EQ(ReadBytes(Path), Case.After);
    else
        EXPECT_FALSE(std::filesystem::exists(Path));
    EXPECT_EQ(Dir.Entries(), Entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedAfterRead,
    testing::Values(
        TChangeCase{"ReplacedByRename",
                    [](const TTempDir& D) { WriteBytes(D.File("t.ini"), Read); },
                    [](const TTempDir& D) { ReplaceByRename(D.File("t.ini"), Other); }, Other},
        TChangeCase{
            "RewrittenInPlace", [](const TTempDir& D) { WriteBytes(D.File("t.ini"), Read); },
            [](const TTempDir& D) { WriteBytes(D.File("t.ini"), "[S]\nk=22\n"); }, "[S]\nk=22\n"},
        TChangeCase{"SameSizeAndTimestampOnWholeSeconds",
                    [](const TTempDir& D) {
                        WriteBytes(D.File("t.ini"), Read);
                        StampThisSecond(D.File("t.ini"));
                    },
                    [](const TTempDir& D) { RewriteKeepingTimestamp(D.File("t.ini"), Other); },
                    Other},
        TChangeCase{"Deleted", [](const TTempDir& D) { WriteBytes(D.File("t.ini"), Read); },
                    [](const TTempDir& D) { std::filesystem::remove(D.File("t.ini")); }, ""},
        TChangeCase{"CreatedWhereNoneWas", [](const TTempDir&) {},
                    [](const TTempDir& D) { WriteBytes(D.File("t.ini"), Other); }, Other},
        TChangeCase{"HardLinkedAndRewrittenInPlace",
                    [](const TTempDir& D) {
                        WriteBytes(D.File("t.ini"), Read);
                        ASSERT_EQ(link(D.File("t.ini").c_str(), D.File("u.ini").c_str()), 0);
                    },
                    [](const TTempDir& D) { WriteBytes(D.File("u.ini"), "[S]\nk=22\n"); },
                    "[S]\nk=22\n"},
        TChangeCase{"LinkPointedElsewhere",
                    [](const TTempDir& D) {
                        WriteBytes(D.File("a.ini"), Read);
                        WriteBytes(D.File("b.ini"), Other);
                        ASSERT_EQ(symlink("a.ini", D.File("t.ini").c_str()), 0);
                    },
                    [](const TTempDir& D) {
                        ASSERT_EQ(symlink("b.ini", D.File("new-link").c_str()), 0);
                        std::rename(D.File("new-link").c_str(), D.File("t.ini").c_str());
                    },
                    Other}),
    [](const testing::TestParamInfo<TChangeCase>& Info) { return Info.param.Name; });

// What the other program saw, shared with the test process.
struct TOtherWriter {
    std::atomic<long> Updates{0};
    // The times it found a counter lower than the one it had written last.
    std::atomic<long> Lost{0};
    std::atomic<bool> Stop{false};
};

long CounterIn(const std::string& Bytes) {
    size_t At = Bytes.find("Counter=");
    return At == std::string::npos ? -1 : std::atol(Bytes.c_str() + At + 8);
}

// Every 2 ms, replaces the file atomically with the content it finds, its
// counter set one above the one it wrote last.
void RunOtherWriter(const std::string& Path, TOtherWriter& Shared) {
    long Counter = CounterIn(ReadBytes(Path));
    while (!Shared.Stop) {
        std::string Bytes = ReadBytes(Path);
        size_t At = Bytes.find("Counter=") + 8;
        if (CounterIn(Bytes) != Counter)
            ++Shared.Lost;
        Bytes.replace(At, Bytes.find('\r', At) - At, std::to_string(++Counter));
        WriteBytes(Path + ".other", Bytes);
        std::rename((Path + ".other").c_str(), Path.c_str());
        Shared.Updates = Counter;
        const timespec Pause = {0, 2'000'000};
        nanosleep(&Pause, nullptr);
    }
}

// Whether the folder's file system swaps two names in one step.
bool SwapsNames(const TTempDir& Dir) {
    WriteBytes(Dir.File("a"), "");
    WriteBytes(Dir.File("b"), "");
    bool Swapped = renameat2(AT_FDCWD, Dir.File("a").c_str(), AT_FDCWD, Dir.File("b").c_str(),
                             RENAME_EXCHANGE) == 0;
    std::filesystem::remove(Dir.File("a"));
    std::filesystem::remove(Dir.File("b"));
    return Swapped;
}

TEST(ConcurrentWriter, UpdatesOfAnotherProgramAreNeverLost) {
    TTempDir Dir;
    if (!SwapsNames(Dir))
        GTEST_SKIP() << "the temporary folder's file system cannot swap two names, so an update "
                        "between the last check and the rename may be lost";
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, "[System]\r\nCD_Version=5\r\n[Other]\r\nCounter=0\r\n[Freshlane]\r\n");
    void* Memory = mmap(nullptr, sizeof(TOtherWriter), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(Memory, MAP_FAILED);
    TOtherWriter& Shared = *new (Memory) TOtherWriter;
    pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives a test that crashed
        RunOtherWriter(Path, Shared);
        _exit(0);
    }

    // The utility's switches: to http writes both keys, back to ftp deletes
    // them. A file that kept changing at every attempt is refused as usual.
    int Switches = 0;
    int Tried = 0;
    int Refused = 0;
    while ((Switches < 200 || Shared.Updates < 200) && Tried < 20000) {
        try {
            StoreProtocol(Path, Tried++ % 2 == 0 ? "http" : "ftp");
            ++Switches;
        } catch (const EIniFileException& E) {
            EXPECT_EQ(E.GetMessage(), "Unable to write to " + Path);
            ++Refused;
        }
    }
    Shared.Stop = true;
    waitpid(Child, nullptr, 0);

    std::printf("%d switches (%d refused), %ld updates of the other program, %ld lost\n", Switches,
                Refused, Shared.Updates.load(), Shared.Lost.load());
    EXPECT_GE(Switches, 200);
    EXPECT_EQ(Shared.Lost, 0);
    EXPECT_EQ(CounterIn(ReadBytes(Path)), Shared.Updates);
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"t.ini"});
    munmap(Memory, sizeof(TOtherWriter));
}

} // namespace
