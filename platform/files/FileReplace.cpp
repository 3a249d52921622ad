#include "platform/files/FileReplace.h"

#include "platform/files/ByteSource.h"
#include "platform/files/Descriptor.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class TCopy { Done, Failed, Short };

bool CopyUnsupported(int Error) {
    return Error == EXDEV || Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP ||
           Error == EPERM || Error == EBADF || Error == ETXTBSY;
}

bool WriteBytes(int Fd, std::string_view Bytes, off_t Offset) {
    while (!Bytes.empty()) {
        ssize_t N = ::pwrite(Fd, Bytes.data(), Bytes.size(), Offset);
        if (N < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        Bytes.remove_prefix(static_cast<size_t>(N));
        Offset += N;
    }
    return true;
}

// Copies Length bytes at From in Source to To in Fd through a buffer, from
// the last chunk back to the first when the copy moves bytes of one file
// towards its end.
TCopy CopyThroughBuffer(int Source, off_t From, int Fd, off_t To, off_t Length,
                        bool Backwards = false) {
    std::vector<char>& Chunk = SharedBuffer<char, 2>(StreamChunkBytes);
    off_t Done = 0;
    while (Done < Length) {
        size_t Want = static_cast<size_t>(std::min<off_t>(Length - Done, Chunk.size()));
        off_t At = Backwards ? Length - Done - static_cast<off_t>(Want) : Done;
        ssize_t N = ::pread(Source, Chunk.data(), Want, From + At);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return TCopy::Failed;
        if (static_cast<size_t>(N) < Want)
            return TCopy::Short;
        if (!WriteBytes(Fd, std::string_view(Chunk.data(), Want), To + At))
            return TCopy::Failed;
        Done += N;
    }
    return TCopy::Done;
}

// Copies a range of Source to To in another file: in the kernel where it can,
// else through a buffer.
TCopy CopyRange(int Source, off_t From, int Fd, off_t To, off_t Length) {
    while (Length > 0) {
        loff_t In = From;
        loff_t Out = To;
        ssize_t N = ::copy_file_range(Source, &In, Fd, &Out, static_cast<size_t>(Length), 0);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0 && CopyUnsupported(errno))
            return CopyThroughBuffer(Source, From, Fd, To, Length);
        if (N < 0)
            return TCopy::Failed;
        if (N == 0)
            return TCopy::Short;
        From += N;
        To += N;
        Length -= N;
    }
    return TCopy::Done;
}

// Writes the pieces one after the other into the empty file Fd.
TCopy WriteAll(int Fd, std::span<const TPiece> Pieces, int Source) {
    off_t Offset = 0;
    for (const TPiece& Piece : Pieces) {
        if (Piece.IsRange()) {
            TCopy Result = CopyRange(Source, Piece.From, Fd, Offset, Piece.Length);
            if (Result != TCopy::Done)
                return Result;
        } else if (!WriteBytes(Fd, Piece.Bytes, Offset)) {
            return TCopy::Failed;
        }
        Offset += Piece.Length;
    }
    return TCopy::Done;
}

// Writes the pieces over the file they are taken from: the ranges that move
// towards the start first, in order, then those that move towards the end,
// from the last, so that no range is overwritten before it has moved; the
// given bytes last.
TCopy WriteInPlace(int Fd, std::span<const TPiece> Pieces, int Source) {
    std::vector<off_t> At;
    off_t Offset = 0;
    for (const TPiece& Piece : Pieces) {
        At.push_back(Offset);
        Offset += Piece.Length;
    }
    for (size_t I = 0; I < Pieces.size(); ++I)
        if (Pieces[I].IsRange() && Pieces[I].From > At[I]) {
            TCopy Result = CopyThroughBuffer(Source, Pieces[I].From, Fd, At[I], Pieces[I].Length);
            if (Result != TCopy::Done)
                return Result;
        }
    for (size_t I = Pieces.size(); I-- > 0;)
        if (Pieces[I].IsRange() && Pieces[I].From < At[I]) {
            TCopy Result =
                CopyThroughBuffer(Source, Pieces[I].From, Fd, At[I], Pieces[I].Length, true);
            if (Result != TCopy::Done)
                return Result;
        }
    for (size_t I = 0; I < Pieces.size(); ++I)
        if (!Pieces[I].IsRange() && !WriteBytes(Fd, Pieces[I].Bytes, At[I]))
            return TCopy::Failed;
    return TCopy::Done;
}

TReplaceResult Outcome(TCopy Copy) {
    return Copy == TCopy::Short ? TReplaceResult::Changed : TReplaceResult::Failed;
}

off_t TotalSize(std::span<const TPiece> Pieces) {
    off_t Size = 0;
    for (const TPiece& Piece : Pieces)
        Size += Piece.Length;
    return Size;
}

std::string FolderOf(const std::string& Path) {
    size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// Follows symbolic links to the file that is finally named.
bool FinalTarget(const std::string& Path, std::string& Target) {
    Target = Path;
    for (int Hop = 0; Hop < 40; ++Hop) {
        struct stat St;
        if (::lstat(Target.c_str(), &St) != 0 || !S_ISLNK(St.st_mode))
            return true;
        char Buffer[PATH_MAX];
        ssize_t N = ::readlink(Target.c_str(), Buffer, sizeof Buffer);
        if (N < 0 || N == static_cast<ssize_t>(sizeof Buffer))
            return false;
        std::string Link(Buffer, static_cast<size_t>(N));
        Target = Link[0] == '/' ? Link : FolderOf(Target) + "/" + Link;
    }
    errno = ELOOP;
    return false;
}

void SyncFolder(const std::string& Folder) {
    int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0) {
        ::fsync(Fd);
        ::close(Fd);
    }
}

TReplaceResult RewriteInPlace(const std::string& Target, const TFileVersion& Read,
                              std::span<const TPiece> Pieces) {
    TDescriptor Fd(::open(Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat St;
    if (Fd.Get() < 0 || ::fstat(Fd.Get(), &St) != 0)
        return TReplaceResult::Failed;
    if (!Read.IsCurrent(&St))
        return TReplaceResult::Changed;
    // Reserving the space first keeps a full disk from cutting the content short.
    off_t Size = TotalSize(Pieces);
    if (Size > 0) {
        int Error = ::posix_fallocate(Fd.Get(), 0, Size);
        if (Error != 0 && Error != EOPNOTSUPP && Error != EINVAL) {
            errno = Error;
            return TReplaceResult::Failed;
        }
    }
    TCopy Written = WriteInPlace(Fd.Get(), Pieces, Read.Descriptor());
    if (Written != TCopy::Done)
        return Outcome(Written);
    if (::ftruncate(Fd.Get(), Size) != 0 || ::fsync(Fd.Get()) != 0)
        return TReplaceResult::Failed;
    return Fd.Close() ? TReplaceResult::Replaced : TReplaceResult::Failed;
}

int CreateTemporary(const std::string& Folder, const std::string& Name, std::string& TempPath) {
    static std::mt19937_64 Random{std::random_device{}()};
    for (int Try = 0; Try < 100; ++Try) {
        char Suffix[20];
        std::snprintf(Suffix, sizeof Suffix, ".%012llx",
                      static_cast<unsigned long long>(Random() & 0xFFFFFFFFFFFFull));
        TempPath = Folder + "/." + Name + Suffix + ".tmp";
        int Fd =
            ::open(TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd >= 0 || errno != EEXIST)
            return Fd;
    }
    return -1;
}

mode_t NewFileMode() {
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

// The file system does not know the flag that renameat2 was given.
bool FlagUnsupported(int Error) {
    return Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP;
}

// Refusals of a rename that a rewrite in place does not meet: the sticky bit
// protects another user's file, and a mount point cannot be renamed over.
bool RenameRefused(int Error) {
    return Error == EPERM || Error == EACCES || Error == EBUSY;
}

TReplaceResult Discard(const std::string& TempPath, TReplaceResult Result) {
    int Saved = errno;
    ::unlink(TempPath.c_str());
    errno = Saved;
    return Result;
}

// Puts the synced temporary file in the place of the original, unless the
// original is no longer the version read.
TReplaceResult Install(const std::string& TempPath, const std::string& Target,
                       const TFileVersion& Read, std::span<const TPiece> Pieces) {
    struct stat St;
    bool Existing = ::stat(Target.c_str(), &St) == 0;
    if (!Existing && errno != ENOENT)
        return Discard(TempPath, TReplaceResult::Failed);
    if (!Read.IsCurrent(Existing ? &St : nullptr))
        return Discard(TempPath, TReplaceResult::Changed);
    if (!Existing) {
        if (::renameat2(AT_FDCWD, TempPath.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) ==
            0)
            return TReplaceResult::Replaced;
        if (errno == EEXIST)
            return Discard(TempPath, TReplaceResult::Changed);
        if (!FlagUnsupported(errno))
            return Discard(TempPath, TReplaceResult::Failed);
    } else if (::renameat2(AT_FDCWD, TempPath.c_str(), AT_FDCWD, Target.c_str(), RENAME_EXCHANGE) ==
               0) {
        // The original now goes by the temporary name. Another program's
        // update that came in after the check is given its place back.
        struct stat Out;
        if (::lstat(TempPath.c_str(), &Out) == 0 && Read.IsCurrent(&Out)) {
            ::unlink(TempPath.c_str());
            return TReplaceResult::Replaced;
        }
        if (::renameat2(AT_FDCWD, TempPath.c_str(), AT_FDCWD, Target.c_str(), RENAME_EXCHANGE) != 0)
            return TReplaceResult::Failed; // the temporary name keeps the other program's file
        return Discard(TempPath, TReplaceResult::Changed);
    } else if (errno == ENOENT) {
        return Discard(TempPath, TReplaceResult::Changed); // deleted after the check
    } else if (RenameRefused(errno)) {
        Discard(TempPath, TReplaceResult::Failed);
        return RewriteInPlace(Target, Read, Pieces);
    } else if (!FlagUnsupported(errno)) {
        return Discard(TempPath, TReplaceResult::Failed);
    }
    if (::rename(TempPath.c_str(), Target.c_str()) == 0)
        return TReplaceResult::Replaced;
    if (Existing && RenameRefused(errno)) {
        Discard(TempPath, TReplaceResult::Failed);
        return RewriteInPlace(Target, Read, Pieces);
    }
    return Discard(TempPath, TReplaceResult::Failed);
}

// A later change may keep the modification time when it comes within the
// timestamp's resolution: the kernel's clock tick (at most 10 ms), or whole
// seconds (two on FAT) on file systems that keep no fraction.
bool TimestampMayHideChanges(const timespec& Modified, const timespec& Now) {
    long long WindowNs = Modified.tv_nsec == 0 ? 3'000'000'000LL : 20'000'000LL;
    long long AgeNs = (static_cast<long long>(Now.tv_sec) - Modified.tv_sec) * 1'000'000'000LL +
                      (Now.tv_nsec - Modified.tv_nsec);
    return AgeNs < WindowNs;
}

// A digest of the file's bytes, read through the thread's buffer: two
// independent 64-bit mixes of its 8-byte words, and its length. It tells a
// changed file from the one read without holding the bytes.
std::optional<std::array<std::uint64_t, 3>> DigestOf(int Fd) {
    std::vector<char>& Chunk = SharedBuffer<char, 2>(ChunkBytesFor(TFileSource(Fd)));
    std::uint64_t A = 0x9E3779B97F4A7C15ull;
    std::uint64_t B = 0xC2B2AE3D27D4EB4Full;
    std::uint64_t Length = 0;
    auto Mix = [&](std::uint64_t Word) {
        A = (A ^ Word) * 0xFF51AFD7ED558CCDull;
        A ^= A >> 33;
        B = std::rotl(B + Word, 29) * 0xC4CEB9FE1A85EC53ull;
    };
    size_t Kept = 0; // bytes at the front of the chunk not yet mixed
    for (;;) {
        ssize_t N =
            ::pread(Fd, Chunk.data() + Kept, Chunk.size() - Kept, static_cast<off_t>(Length));
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return std::nullopt;
        Length += static_cast<std::uint64_t>(N);
        size_t Have = Kept + static_cast<size_t>(N);
        size_t Words = N == 0 ? Have : Have / 8 * 8;
        for (size_t I = 0; I < Words; I += 8) {
            std::uint64_t Word = 0;
            std::memcpy(&Word, Chunk.data() + I, std::min<size_t>(8, Have - I));
            Mix(Word);
        }
        if (N == 0)
            break;
        Kept = Have - Words;
        std::memmove(Chunk.data(), Chunk.data() + Words, Kept);
    }
    return std::array<std::uint64_t, 3>{A, B, Length};
}

} // namespace

TFileVersion::TFileVersion(const std::string& Path) {
    Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            Status = TReadStatus::Absent;
        return;
    }
    // The clock is read before the file's state, so that any change the read
    // might miss comes after it.
    timespec Now;
    ::clock_gettime(CLOCK_REALTIME, &Now);
    struct stat St;
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode))
        return;
    Device = St.st_dev;
    Inode = St.st_ino;
    Size = St.st_size;
    Modified = St.st_mtim;
    CompareBytes = TimestampMayHideChanges(St.st_mtim, Now);
    if (CompareBytes) {
        Digest = DigestOf(Fd);
        if (!Digest)
            return;
    }
    Status = TReadStatus::Read;
}

TFileVersion::~TFileVersion() {
    if (Fd >= 0)
        ::close(Fd);
}

bool TFileVersion::IsCurrent(const struct stat* Found) const {
    if (Status == TReadStatus::Absent)
        return Found == nullptr;
    if (Status != TReadStatus::Read || !Found || Found->st_dev != Device || Found->st_ino != Inode)
        return false;
    struct stat Now;
    if (::fstat(Fd, &Now) != 0 || Now.st_size != Size || Now.st_mtim.tv_sec != Modified.tv_sec ||
        Now.st_mtim.tv_nsec != Modified.tv_nsec)
        return false;
    return !CompareBytes || DigestOf(Fd) == Digest;
}

TReplaceResult ReplaceWholeFile(const std::string& Path, const TFileVersion& Read,
                                std::span<const std::string_view> Pieces) {
    std::vector<TPiece> Texts;
    for (std::string_view Bytes : Pieces)
        Texts.push_back(TPiece::Text(Bytes));
    return ReplaceFile(Path, Read, Texts);
}

TReplaceResult ReplaceFile(const std::string& Path, const TFileVersion& Read,
                           std::span<const TPiece> Pieces) {
    std::string Target;
    if (!FinalTarget(Path, Target))
        return TReplaceResult::Failed;
    struct stat St;
    bool Existing = ::stat(Target.c_str(), &St) == 0;
    if (!Existing && errno != ENOENT)
        return TReplaceResult::Failed;
    if (Existing) {
        if (!S_ISREG(St.st_mode)) {
            errno = EISDIR;
            return TReplaceResult::Failed;
        }
        if ((St.st_mode & 0222) == 0 || ::access(Target.c_str(), W_OK) != 0) {
            errno = EACCES;
            return TReplaceResult::Failed;
        }
    }
    if (!Read.IsCurrent(Existing ? &St : nullptr))
        return TReplaceResult::Changed;
    if (Existing && St.st_nlink > 1)
        return RewriteInPlace(Target, Read, Pieces);

    std::string Folder = FolderOf(Target);
    std::string TempPath;
    TDescriptor Fd(CreateTemporary(Folder, Target.substr(Target.rfind('/') + 1), TempPath));
    if (Fd.Get() < 0) {
        if (Existing && (errno == EACCES || errno == EPERM))
            return RewriteInPlace(Target, Read, Pieces);
        return TReplaceResult::Failed;
    }
    TCopy Written = WriteAll(Fd.Get(), Pieces, Read.Descriptor());
    if (Written != TCopy::Done)
        return Discard(TempPath, Outcome(Written));
    bool Ok = ::fsync(Fd.Get()) == 0 &&
              ::fchmod(Fd.Get(), Existing ? (St.st_mode & 07777) : NewFileMode()) == 0;
    if (Ok && Existing && ::fchown(Fd.Get(), St.st_uid, St.st_gid) != 0)
        errno = 0; // not permitted for this user: the file becomes the user's own
    if (!Ok || !Fd.Close())
        return Discard(TempPath, TReplaceResult::Failed);
    TReplaceResult Result = Install(TempPath, Target, Read, Pieces);
    if (Result == TReplaceResult::Replaced)
        SyncFolder(Folder);
    return Result;
}
