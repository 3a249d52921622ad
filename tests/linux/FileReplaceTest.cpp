/*
 * Exercises ReplaceWholeFile and the profile-writing calls built on it where replacing a file by a
 * renamed temporary copy would be wrong or impossible. The cases are read-only, linked, mounted,
 * unreadable or FIFO paths, locked or sticky folders, a full file system and killed writers. Each
 * test makes its own TTempDir and sets it up with chmod, links or mounts. It runs the write, then
 * checks the bytes, mode or owner, and in most cases that no leftover entry sits beside the file.
 * Tests that need a refused permission run the write through AsUnprivilegedUser and skip when it
 * returns 3; those needing mount skip when mounting is refused.
 */
#include "platform/files/linux/FileReplace.h"
#include "platform/profile/IniFiles.h"
#include "platform/profile/ProfileApi.h"
#include "tests/linux/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Lines end in CRLF and the section holding Other comes last, so a key added to that section lands
// at the file's end, which the expected results of the form Original + "Protocol=http\r\n" rely
// on.
const std::string Original = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nOther=1\r\n";

// Deleting a key passes the same check as adding one: both calls fail, the bytes stay and no
// temporary file is left. Only the mode can refuse here, since root may open a 0444 file for
// writing.
TEST(FileReplace, ReadOnlyFileIsRefusedEvenForRoot) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, Original);
    chmod(Path.c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileStringA("Freshlane", "Protocol", "http", Path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("Freshlane", "Other", nullptr, Path.c_str()));
    EXPECT_EQ(ReadBytes(Path), Original);
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"t.ini"});
}

// The message carries the path exactly as given to TIniFile. Deleting a present key raises the
// same way, while deleting an absent key changes nothing and so never tries to write.
TEST(FileReplace, IniFileRaisesWithThePathAsGiven) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, Original);
    chmod(Path.c_str(), 0444);
    TIniFile Ini(Path);
    try {
        Ini.WriteString("Freshlane", "Protocol", "http");
        FAIL() << "no exception";
    } catch (const EIniFileException& E) {
        EXPECT_EQ(E.GetMessage(), "Unable to write to " + Path);
        EXPECT_EQ(E.GetClassName(), "EIniFileException");
    }
    EXPECT_THROW(Ini.DeleteKey("Freshlane", "Other"), EIniFileException);
    EXPECT_NO_THROW(Ini.DeleteKey("Freshlane", "Absent"));
    EXPECT_EQ(ReadBytes(Path), Original);
}

// Writing through a symbolic link edits its target: the link stays a link, the target keeps 0640
// rather than a new file's mode, and only the two names remain.
TEST(FileReplace, ModeIsKeptAndLinkStaysALink) {
    TTempDir Dir;
    std::string Target = Dir.File("real.ini");
    WriteBytes(Target, Original);
    chmod(Target.c_str(), 0640);
    ASSERT_EQ(symlink("real.ini", Dir.File("link.ini").c_str()), 0);
    ASSERT_TRUE(
        WritePrivateProfileStringA("Freshlane", "Protocol", "http", Dir.File("link.ini").c_str()));
    struct stat St;
    ASSERT_EQ(lstat(Dir.File("link.ini").c_str(), &St), 0);
    EXPECT_TRUE(S_ISLNK(St.st_mode));
    ASSERT_EQ(stat(Target.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(Target), Original + "Protocol=http\r\n");
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"link.ini", "real.ini"}));
}

// b.ini shares a.ini's inode, so a rename over either name would split the pair. The change made
// through one name must show under the other, checked in both directions: an add through a.ini, a
// delete through b.ini.
TEST(FileReplace, HardLinkedFileIsRewrittenInPlace) {
    TTempDir Dir;
    WriteBytes(Dir.File("a.ini"), Original);
    ASSERT_EQ(link(Dir.File("a.ini").c_str(), Dir.File("b.ini").c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("Freshlane", "Other", "22", Dir.File("a.ini").c_str()));
    std::string Expected = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nOther=22\r\n";
    EXPECT_EQ(ReadBytes(Dir.File("b.ini")), Expected);
    ASSERT_TRUE(
        WritePrivateProfileStringA("Freshlane", "Other", nullptr, Dir.File("b.ini").c_str()));
    EXPECT_EQ(ReadBytes(Dir.File("a.ini")), "[System]\r\nCD_Version=5\r\n[Freshlane]\r\n");
}

// A rewrite in place keeps the bytes it overwrites in memory, within a bound:
// past it the change is refused and the file left as it was.
TEST(FileReplace, RewriteInPlaceBeyondItsBoundIsRefused) {
    TTempDir Dir;
    std::string Content = "[Freshlane]\r\n";
    // The content grows in whole comment lines until it reaches 36 MiB (36 << 20 bytes), which
    // this test expects to be past the in-place bound.
    while (Content.size() < (size_t(36) << 20))
        Content += "; a comment line that the change would move on\r\n";
    WriteBytes(Dir.File("a.ini"), Content);
    ASSERT_EQ(link(Dir.File("a.ini").c_str(), Dir.File("b.ini").c_str()), 0);
    // Cleared so that EFBIG can only have come from this write.
    errno = 0;
    EXPECT_FALSE(
        WritePrivateProfileStringA("Freshlane", "Protocol", "http", Dir.File("a.ini").c_str()));
    EXPECT_EQ(errno, EFBIG);
    // EXPECT_EQ would print both 36 MiB strings on failure; comparing with == prints only the
    // message.
    EXPECT_TRUE(ReadBytes(Dir.File("b.ini")) == Content) << "the file changed";
}

// Names in a folder other than the test's own TTempDir, in directory order and unsorted. Each
// caller compares against a single name, so the order does not matter.
std::vector<std::string> EntriesOf(const std::filesystem::path& Folder) {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    return Names;
}

// A folder that takes no new entries, holding a file that may still be written.
TEST(FileReplace, FolderWithoutRoomForATemporaryFileRewritesInPlace) {
    TTempDir Dir;
    std::filesystem::path Locked = Dir.GetPath() / "locked";
    std::filesystem::create_directory(Locked);
    std::string Path = (Locked / "t.ini").string();
    WriteBytes(Path, Original);
    chmod(Path.c_str(), 0666);
    // 0555 stops the unprivileged user from creating a temporary file beside t.ini, while t.ini
    // itself is 0666. The outer folder is opened to 0755 so that user can reach it.
    chmod(Locked.c_str(), 0555);
    chmod(Dir.GetPath().c_str(), 0755);
    int Result = AsUnprivilegedUser(
        [&] { return WritePrivateProfileStringA("Freshlane", "Other", "3", Path.c_str()); });
    // 3 is AsUnprivilegedUser's result when it cannot switch users; 0 means the write returned
    // true.
    if (Result == 3)
        GTEST_SKIP() << "cannot become an unprivileged user here to be refused the folder";
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(ReadBytes(Path), "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nOther=3\r\n");
    // Nothing was created beside t.ini, so the write went into t.ini itself.
    EXPECT_EQ(EntriesOf(Locked), std::vector<std::string>{"t.ini"});
}

// Another user's writable file in a world-writable sticky folder: the folder
// takes the temporary file, but the rename over the file is refused.
TEST(FileReplace, AnotherUsersFileInAStickyFolderIsRewrittenInPlace) {
    TTempDir Dir;
    std::filesystem::path Shared = Dir.GetPath() / "shared";
    std::filesystem::create_directory(Shared);
    std::string Path = (Shared / "t.ini").string();
    WriteBytes(Path, Original);
    chmod(Path.c_str(), 0666);
    // 01777 is world-writable with the sticky bit. Anyone may create the temporary file, but only
    // t.ini's owner may rename over it.
    chmod(Shared.c_str(), 01777);
    chmod(Dir.GetPath().c_str(), 0755);
    struct stat Before;
    ASSERT_EQ(stat(Path.c_str(), &Before), 0);
    // When the file already belongs to the id the skip message calls the unprivileged user, the
    // sticky bit would not refuse the rename and the in-place path would not be reached.
    if (Before.st_uid == 65534)
        GTEST_SKIP() << "the test's own files belong to the unprivileged user";
    int Result = AsUnprivilegedUser(
        [&] { return WritePrivateProfileStringA("Freshlane", "Protocol", "http", Path.c_str()); });
    if (Result == 3)
        GTEST_SKIP() << "cannot become an unprivileged user here to be refused the rename";
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(ReadBytes(Path), Original + "Protocol=http\r\n");
    struct stat After;
    ASSERT_EQ(stat(Path.c_str(), &After), 0);
    // Owner and mode unchanged show the file was written in place, not replaced by a new file
    // owned by the writer.
    EXPECT_EQ(After.st_uid, Before.st_uid);
    EXPECT_EQ(After.st_mode & 07777, 0666u);
    EXPECT_EQ(EntriesOf(Shared), std::vector<std::string>{"t.ini"});
}

// A file whose group its writer is not in: a new file could not be given that
// group, so the file is rewritten in place and keeps owner and group.
TEST(FileReplace, GroupTheWriterIsNotInIsKept) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, Original);
    // The folder is given to the same id so a temporary file could be created there; only the
    // group stops a replacement. A failed chown, as for a non-root run, skips the test.
    if (chown(Path.c_str(), 65534, 2345) != 0 || chown(Dir.GetPath().c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "cannot give the file to the unprivileged user here";
    chmod(Path.c_str(), 0664);
    int Result = AsUnprivilegedUser(
        [&] { return WritePrivateProfileStringA("Freshlane", "Protocol", "http", Path.c_str()); });
    if (Result == 3)
        GTEST_SKIP() << "cannot become an unprivileged user here";
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(ReadBytes(Path), Original + "Protocol=http\r\n");
    struct stat After;
    ASSERT_EQ(stat(Path.c_str(), &After), 0);
    EXPECT_EQ(After.st_uid, 65534u);
    // The group is kept, so no new file was made: one made by that user could not take a group it
    // is not in.
    EXPECT_EQ(After.st_gid, 2345u);
    EXPECT_EQ(After.st_mode & 07777, 0664u);
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"t.ini"});
}

// A process id that no process has: that of a child that has exited.
pid_t DeadProcess() {
    // The child exits at once and is reaped by waitpid, so its pid names no process until the
    // system reuses it.
    pid_t Child = fork();
    if (Child == 0)
        _exit(0);
    waitpid(Child, nullptr, 0);
    return Child;
}

// The temporary files of a process that was killed are removed by the next
// write to the folder; those of a running process, and other programs'
// files, stay.
TEST(FileReplace, StaleTemporaryFilesOfThisUtilityAreRemoved) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, Original);
    // Built in the pattern this utility gives its temporary files: a dot, the file name, .flp-,
    // the writer's pid, a twelve-character tag and .tmp. With a dead pid the file counts as stale.
    const std::string Dead = ".t.ini.flp-" + std::to_string(DeadProcess()) + "-0123456789ab.tmp";
    // Each kept name differs from a stale one in one way: a live pid, a pid that is not a number,
    // no .flp- marker, or another name entirely.
    const std::vector<std::string> Kept = {
        ".t.ini.flp-1-0123456789ab.tmp", // the init process runs
        ".t.ini.flp-x-0123456789ab.tmp",
        ".t.ini.0123456789ab.tmp",
        "notes.tmp",
    };
    WriteBytes(Dir.File(Dead), "old");
    for (const std::string& Name : Kept)
        WriteBytes(Dir.File(Name), "other");
    // The write's own temporary file must be gone too, leaving the kept names plus t.ini, sorted
    // to match Dir.Entries.
    ASSERT_TRUE(WritePrivateProfileStringA("Freshlane", "Other", "2", Path.c_str()));
    std::vector<std::string> Expected = Kept;
    Expected.push_back("t.ini");
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Dir.Entries(), Expected);
}

// A file with another mounted over it cannot be renamed over; the mounted file
// is the one that is read and written.
TEST(FileReplace, MountPointIsRewrittenInPlace) {
    TTempDir Dir;
    std::string Source = Dir.File("source.ini");
    std::string Path = Dir.File("t.ini");
    WriteBytes(Source, Original);
    WriteBytes(Path, "");
    // The bind mount makes t.ini a mount point, which rename cannot replace. Mounting needs
    // privileges, hence the skip.
    if (mount(Source.c_str(), Path.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount a file here: " << std::strerror(errno);
    bool Written = WritePrivateProfileStringA("Freshlane", "Other", "2", Path.c_str());
    // Once unmounted, the edit must be found in source.ini, and t.ini is again the empty file that
    // lay under the mount.
    umount(Path.c_str());
    EXPECT_TRUE(Written);
    EXPECT_EQ(ReadBytes(Source), "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nOther=2\r\n");
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"source.ini", "t.ini"}));
}

// A file that may be written but not read must not be replaced by the one key.
TEST(FileReplace, UnreadableFileIsNotReplaced) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, Original);
    // 0222 lets the unprivileged user write but not read, and the folder is opened to 0777 so a
    // temporary file could be made. The write must still fail (Result 1) rather than leave a file
    // holding only the new key.
    chmod(Path.c_str(), 0222);
    chmod(Dir.GetPath().c_str(), 0777);
    int Result = AsUnprivilegedUser(
        [&] { return WritePrivateProfileStringA("Freshlane", "Protocol", "http", Path.c_str()); });
    if (Result == 3)
        GTEST_SKIP() << "cannot become an unprivileged user here to be refused reading";
    EXPECT_EQ(Result, 1);
    EXPECT_EQ(ReadBytes(Path), Original);
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"t.ini"});
}

TEST(FileReplace, FifoInTheFilesPlaceNeitherBlocksNorIsReplaced) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    // Opening a FIFO for reading blocks until a writer appears. The read must instead return the
    // default "d" (length 1), the write must fail, and the FIFO must stay in place.
    ASSERT_EQ(mkfifo(Path.c_str(), 0644), 0);
    char Buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "d", Buffer, sizeof Buffer, Path.c_str()), 1u);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", Path.c_str()));
    struct stat St;
    ASSERT_EQ(lstat(Path.c_str(), &St), 0);
    EXPECT_TRUE(S_ISFIFO(St.st_mode));
}

TEST(FileReplace, FullFileSystemLeavesTheOriginal) {
    TTempDir Dir;
    std::string Mount = Dir.File("small");
    std::filesystem::create_directory(Mount);
    // A 64 KiB tmpfs holds the 40000-byte file but not a second full copy beside it, so the
    // temporary copy runs out of room.
    if (mount("tmpfs", Mount.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    std::string Path = Mount + "/t.ini";
    std::string Big = "[Freshlane]\r\nFill=" + std::string(40000, 'x') + "\r\n";
    WriteBytes(Path, Big);
    EXPECT_FALSE(WritePrivateProfileStringA("Freshlane", "Protocol", "http", Path.c_str()));
    {
        // The version recorded here is what the replacement checks against, so the file must not
        // change before the call.
        TFileVersion Read(Path);
        const std::string_view Pieces[] = {Big, "Protocol=http\r\n"};
        errno = 0;
        TReplaceResult Result = ReplaceWholeFile(Path, Read, Pieces);
        int Error = errno;
        EXPECT_EQ(Result, TReplaceResult::Failed);
        EXPECT_EQ(Error, ENOSPC) << std::strerror(Error);
    }
    EXPECT_EQ(ReadBytes(Path), Big);
    // The partly written temporary file must have been removed from the small mount.
    EXPECT_EQ(EntriesOf(Mount), std::vector<std::string>{"t.ini"});
    umount(Mount.c_str());
}

// A child rewrites the file in a loop and is killed at random moments: the
// file must always hold exactly one of the two contents.
TEST(FileReplace, KilledWriterLeavesOldOrNewContentAndNothingBeside) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    // 200000 bytes of padding make each write long enough that a random kill often lands in the
    // middle of one.
    std::string Padding = "[Pad]\r\nFill=" + std::string(200000, 'p') + "\r\n";
    std::string Ftp = Padding + "[Freshlane]\r\nOther=1\r\n";
    std::string Http = Padding + "[Freshlane]\r\nOther=1\r\nProtocol=http\r\n";
    WriteBytes(Path, Ftp);
    // A fixed seed repeats the same kill times, so a failing round can be reproduced.
    std::mt19937 Random(12345);
    for (int Round = 0; Round < 60; ++Round) {
        pid_t Child = fork();
        ASSERT_GE(Child, 0);
        // The child alternates adding and removing the key forever, so at any kill the file is
        // either being replaced or holds Ftp or Http.
        if (Child == 0) {
            for (;;) {
                WritePrivateProfileStringA("Freshlane", "Protocol", "http", Path.c_str());
                WritePrivateProfileStringA("Freshlane", "Protocol", nullptr, Path.c_str());
            }
        }
        // The delay is 100 to 20000 microseconds. SIGKILL cannot be caught, so no clean-up runs in
        // the child.
        usleep(std::uniform_int_distribution<useconds_t>(100, 20000)(Random));
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
        std::string Now = ReadBytes(Path);
        // Only the size is printed on failure, since both contents are over 200 KB.
        ASSERT_TRUE(Now == Ftp || Now == Http) << "round " << Round << ": " << Now.size();
    }
    // Whatever a killed writer left beside the file, the next write removes.
    ASSERT_TRUE(WritePrivateProfileStringA("Freshlane", "Other", "2", Path.c_str()));
    // The write just made must have removed whatever temporary files the killed children left.
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"t.ini"});
}

// A file the replacement creates takes the mode that the umask leaves of
// 0666, as a file the program wrote itself would.
TEST(FileReplace, NewFileTakesTheModeTheUmaskLeaves) {
    // For each mask the mode is 0666 with the mask's bits cleared; for example 0027 gives 0640.
    for (mode_t Mask : {0000, 0022, 0027, 0077}) {
        SCOPED_TRACE(Mask);
        TTempDir Dir;
        std::string Path = Dir.File("t.ini");
        // Recorded while no file exists, so the replacement must create the file and report
        // Replaced.
        TFileVersion Absent(Path);
        const std::string_view Pieces[] = {"[S]\r\n", "k=v\r\n"};
        // The old mask is restored before any ASSERT can return, so a failure does not leave it
        // set for later tests.
        mode_t Old = umask(Mask);
        TReplaceResult Result = ReplaceWholeFile(Path, Absent, Pieces);
        umask(Old);
        ASSERT_EQ(Result, TReplaceResult::Replaced);
        struct stat St;
        ASSERT_EQ(stat(Path.c_str(), &St), 0);
        EXPECT_EQ(St.st_mode & 07777, 0666u & ~Mask);
        EXPECT_EQ(ReadBytes(Path), "[S]\r\nk=v\r\n");
        EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"t.ini"});
    }
}

// Each refusal says why in errno and leaves the folder as it was.
TEST(FileReplace, RefusedReplacementSetsErrno) {
    struct TCase {
        const char* Name;
        std::function<void(const TTempDir&)> Setup;
        const char* Path;
        int Errno;
    };
    // Each setup makes a different part of the path fail: a file without write permission, a
    // directory in its place, a loop of two links, a missing parent, and a regular file as the
    // parent.
    const TCase Cases[] = {
        {"read-only file",
         [](const TTempDir& D) {
             WriteBytes(D.File("t.ini"), Original);
             chmod(D.File("t.ini").c_str(), 0444);
         },
         "t.ini", EACCES},
        {"folder", [](const TTempDir& D) { std::filesystem::create_directory(D.File("t.ini")); },
         "t.ini", EISDIR},
        {"link loop",
         [](const TTempDir& D) {
             ASSERT_EQ(symlink("u.ini", D.File("t.ini").c_str()), 0);
             ASSERT_EQ(symlink("t.ini", D.File("u.ini").c_str()), 0);
         },
         "t.ini", ELOOP},
        {"no folder", [](const TTempDir&) {}, "none/t.ini", ENOENT},
        {"a file for the folder", [](const TTempDir& D) { WriteBytes(D.File("f"), "x"); },
         "f/t.ini", ENOTDIR},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTempDir Dir;
        Case.Setup(Dir);
        // Taken after setup, so each case checks only that the refused call added nothing.
        std::vector<std::string> Entries = Dir.Entries();
        std::string Path = Dir.File(Case.Path);
        // Recorded after setup, so the refusal comes from the path itself, not from a change since
        // the read.
        TFileVersion Read(Path);
        const std::string_view Pieces[] = {"[S]\r\nk=v\r\n"};
        errno = 0;
        TReplaceResult Result = ReplaceWholeFile(Path, Read, Pieces);
        int Error = errno;
        EXPECT_EQ(Result, TReplaceResult::Failed);
        EXPECT_EQ(Error, Case.Errno) << std::strerror(Error);
        EXPECT_EQ(Dir.Entries(), Entries);
    }
}

// A new file in a folder that takes no new entries.
TEST(FileReplace, NewFileInALockedFolderIsRefused) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    chmod(Dir.GetPath().c_str(), 0555);
    // The folder's 0555 would not stop root. The lambda's true, reported as 0, means
    // ReplaceWholeFile returned Failed with EACCES.
    int Result = AsUnprivilegedUser([&] {
        TFileVersion Absent(Path);
        const std::string_view Pieces[] = {"[S]\r\n"};
        errno = 0;
        return ReplaceWholeFile(Path, Absent, Pieces) == TReplaceResult::Failed && errno == EACCES;
    });
    if (Result == 3)
        GTEST_SKIP() << "cannot become an unprivileged user here to be refused the folder";
    EXPECT_EQ(Result, 0);
    // The refused create left the folder empty.
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{});
}

} // namespace
