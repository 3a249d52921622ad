/*
 * Checks that ReadWholeFile and a TFileVersion opened on the same path report the same status and
 * bytes. A regular or empty file is read; a missing file or folder, or a file where a folder
 * should be, is absent; and folders, FIFOs, links to devices and sockets are unreadable. Two more
 * tests cover a read that goes past a size of 0 from stat and a file its reader may not read.
 * ContentOf reads a version's descriptor through TFileSource in 4096-byte chunks so its bytes can
 * be set against the reader's.
 */
#include "platform/files/linux/WholeFile.h"
#include "platform/files/linux/ByteSource.h"
#include "platform/files/linux/FileReplace.h"
#include "tests/linux/TestSupport.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const std::string Original = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nOther=1\r\n";

// What a version opened for a change reads through its descriptor; nothing
// unless it was opened.
std::string ContentOf(const TFileVersion& Version) {
    if (Version.Descriptor() < 0)
        return "";
    TFileSource Source(Version.Descriptor());
    std::string Bytes;
    char Chunk[4096];
    // The loop stops when Read gives 0; Failed must then be false, so the stop was the end of the
    // file.
    while (size_t N = Source.Read(Chunk, sizeof Chunk))
        Bytes.append(Chunk, N);
    EXPECT_FALSE(Source.Failed());
    return Bytes;
}

void BindSocket(const std::string& Path) {
    int Fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(Fd, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // The path and its null must fit in sun_path, since memcpy copies Path.size() + 1 bytes.
    ASSERT_LT(Path.size(), sizeof Address.sun_path);
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    EXPECT_EQ(bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    // Closing leaves the socket's entry in the folder, which is all the case needs.
    close(Fd);
}

// The whole-file reader and a version opened for a change agree on what is at
// a path, and neither waits on a FIFO.
TEST(WholeFile, ReadSaysWhatIsThere) {
    struct TCase {
        const char* Name;
        std::function<void(const TTempDir&)> Setup;
        const char* Path;
        TReadStatus Status;
        std::string Bytes;
    };
    // The length 10 keeps the embedded null and the bytes after it: [ S ] \r \n k = \0 \xFF \n.
    const std::string Binary("[S]\r\nk=\0\xFF\n", 10);
    const TCase Cases[] = {
        {"file", [&](const TTempDir& D) { WriteBytes(D.File("t.ini"), Binary); }, "t.ini",
         TReadStatus::Read, Binary},
        {"empty file", [](const TTempDir& D) { WriteBytes(D.File("t.ini"), ""); }, "t.ini",
         TReadStatus::Read, ""},
        {"no file", [](const TTempDir&) {}, "t.ini", TReadStatus::Absent, ""},
        {"no folder", [](const TTempDir&) {}, "none/t.ini", TReadStatus::Absent, ""},
        {"a file for the folder", [](const TTempDir& D) { WriteBytes(D.File("f"), "x"); },
         "f/t.ini", TReadStatus::Absent, ""},
        {"folder", [](const TTempDir& D) { std::filesystem::create_directory(D.File("t.ini")); },
         "t.ini", TReadStatus::Unreadable, ""},
        {"FIFO", [](const TTempDir& D) { ASSERT_EQ(mkfifo(D.File("t.ini").c_str(), 0644), 0); },
         "t.ini", TReadStatus::Unreadable, ""},
        {"link to a device",
         [](const TTempDir& D) { ASSERT_EQ(symlink("/dev/zero", D.File("t.ini").c_str()), 0); },
         "t.ini", TReadStatus::Unreadable, ""},
        {"socket", [](const TTempDir& D) { BindSocket(D.File("t.ini")); }, "t.ini",
         TReadStatus::Unreadable, ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTempDir Dir;
        Case.Setup(Dir);
        std::string Path = Dir.File(Case.Path);
        TFileRead Read = ReadWholeFile(Path);
        EXPECT_EQ(Read.Status, Case.Status);
        EXPECT_EQ(Read.Bytes.View(), Case.Bytes);
        TFileVersion Version(Path);
        EXPECT_EQ(Version.GetStatus(), Case.Status);
        EXPECT_EQ(ContentOf(Version), Case.Bytes);
    }
}

// A file whose size stat gives as 0 is still read to its end.
TEST(WholeFile, ReadGoesPastTheSizeStatGives) {
    // Files under /proc report a size of 0 yet have content.
    TFileRead Read = ReadWholeFile("/proc/self/status");
    ASSERT_EQ(Read.Status, TReadStatus::Read);
    EXPECT_NE(Read.Bytes.View().find("\nPid:"), std::string_view::npos);
}

TEST(WholeFile, FileWithoutReadPermissionIsUnreadable) {
    TTempDir Dir;
    std::string Path = Dir.File("t.ini");
    WriteBytes(Path, Original);
    // Mode 0222 lets the owner write but not read; 0755 on the folder lets the child reach the
    // file.
    chmod(Path.c_str(), 0222);
    chmod(Dir.GetPath().c_str(), 0755);
    int Result = AsUnprivilegedUser([&] {
        TFileRead Read = ReadWholeFile(Path);
        return Read.Status == TReadStatus::Unreadable && Read.Bytes.View().empty() &&
               TFileVersion(Path).GetStatus() == TReadStatus::Unreadable;
    });
    // Exit code 3 means the child could not take the unprivileged ids.
    if (Result == 3)
        GTEST_SKIP() << "cannot become an unprivileged user here to be refused reading";
    EXPECT_EQ(Result, 0);
}

} // namespace
