// Another program changes the file while it is being edited: its update must
// never be replaced by an edit of the older content.
#include "platform/files/linux/FileReplace.h"
#include "platform/profile/linux/ProfileKeys.h"
#include "tests/linux/TestSupport.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// Another program's update: the file's counter one above what it finds, the
// file replaced by rename, as editors do.
// Returns what it wrote.
std::string OtherProgramUpdates(const std::string& Path) {
    std::string Bytes = ReadBytes(Path);
    size_t At = Bytes.find("Counter=") + 8;
    long Counter = std::atol(Bytes.c_str() + At) + 1;
    Bytes.replace(At, Bytes.find('\n', At) - At, std::to_string(Counter));
    ReplaceByRename(Path, Bytes);
    return Bytes;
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

// The other program, driven from the replacement's steps: it updates the file
// once at each step listed, the first time the replacement reaches it.
struct TDriver {
    std::string Path;
    std::vector<TReplaceStep> Steps;
    std::vector<bool> Done;
    std::vector<std::string> Updates; // what it wrote, in order
};

void DriveOtherProgram(TReplaceStep Step, void* Context) {
    auto& Driver = *static_cast<TDriver*>(Context);
    for (size_t I = 0; I < Driver.Steps.size(); ++I)
        if (Driver.Steps[I] == Step && !Driver.Done[I]) {
            Driver.Done[I] = true;
            Driver.Updates.push_back(OtherProgramUpdates(Driver.Path));
            return;
        }
}

struct TInterleaving {
    const char* Name;
    bool BeforeTheRead;              // the other program updates before the edit reads the file
    std::vector<TReplaceStep> Steps; // and at these steps
    bool Written;                    // the edit reports success
    // The other program's earlier version is kept beside the file, named in the report.
    bool EarlierKept;
};

void PrintTo(const TInterleaving& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ConcurrentWriter : public testing::TestWithParam<TInterleaving> {};

// At every step the other program's latest update is what the file holds
// afterwards, and no update of it is ever removed from the disk.
TEST_P(ConcurrentWriter, UpdatesOfAnotherProgramAreNeverLost) {
    const TInterleaving& Case = GetParam();
    TTempDir Dir;
    if (!SwapsNames(Dir))
        GTEST_SKIP() << "the temporary folder's file system cannot swap two names";
    TDriver Driver{Dir.File("t.ini"), Case.Steps, std::vector<bool>(Case.Steps.size()), {}};
    WriteBytes(Driver.Path, "[Other]\nCounter=0\n[Freshlane]\n");
    if (Case.BeforeTheRead)
        Driver.Updates.push_back(OtherProgramUpdates(Driver.Path));
    SetReplaceHook(DriveOtherProgram, &Driver);
    BOOL Written = WritePrivateProfileStringA("Freshlane", "Protocol", "http", Driver.Path.c_str());
    SetReplaceHook(nullptr, nullptr);

    EXPECT_EQ(Written != FALSE, Case.Written) << ProfileWriteReport();
    EXPECT_EQ(Driver.Done, std::vector<bool>(Case.Steps.size(), true)) << "a step was not reached";
    // The latest update is in place, with the edit made on it.
    ASSERT_FALSE(Driver.Updates.empty());
    std::string Latest = Driver.Updates.back();
    if (Latest.find("Protocol=http") == std::string::npos)
        Latest += "Protocol=http\n";
    EXPECT_EQ(ReadBytes(Driver.Path), Latest);
    std::vector<std::string> Entries = Dir.Entries();
    ASSERT_EQ(Entries.size(), Case.EarlierKept ? 2u : 1u);
    if (Case.EarlierKept) {
        std::string Kept = Dir.File(Entries[0]);
        EXPECT_NE(ProfileWriteReport().find(Kept), std::string::npos) << ProfileWriteReport();
        EXPECT_EQ(ReadBytes(Kept), Driver.Updates.front());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ConcurrentWriter,
    testing::Values(
        TInterleaving{"BeforeTheRead", true, {}, true, false},
        // Seen by the check before the swap: the edit is made again on the update.
        TInterleaving{"BetweenTheReadAndTheCheck", false, {TReplaceStep::Checking}, true, false},
        // Seen in the file swapped out: it is swapped back and the edit made again.
        TInterleaving{"BetweenTheCheckAndTheSwap", false, {TReplaceStep::Swapping}, true, false},
        // The other program read the edit and changed it further.
        TInterleaving{"BetweenTheSwapAndTheCheck", false, {TReplaceStep::Swapped}, true, false},
        // One update before the swap and one on the edit, before the swap
        // back: the latest stays in place and the earlier is kept beside it.
        TInterleaving{"BetweenTheCheckAndTheSwapBack",
                      false,
                      {TReplaceStep::Swapping, TReplaceStep::SwappingBack},
                      false,
                      true}),
    [](const testing::TestParamInfo<TInterleaving>& Info) { return Info.param.Name; });

} // namespace
