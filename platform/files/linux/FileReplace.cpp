#include "platform/files/linux/FileReplace.h"

#include "platform/files/linux/ByteSource.h"
#include "platform/files/linux/Descriptor.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TReplaceHook Hook = nullptr;
void* HookContext = nullptr;

void Step(TReplaceStep At) {
    if (Hook)
        Hook(At, HookContext);
}

enum class TCopy { Done, Failed, Short };

bool CopyUnsupported(int Error) {
    return Error == EXDEV || Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP ||
           Error == EPERM || Error == EBADF || Error == ETXTBSY;
}

bool WriteBytes(int Fd, std::string_view Bytes, off_t Offset) {
    while (!Bytes.empty()) {
        ssize_t N = ::pwrite(Fd, Bytes.data(), Bytes.size(), Offset);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return false;
        if (N == 0) {
            errno = EIO;
            return false;
        }
        Bytes.remove_prefix(static_cast<size_t>(N));
        Offset += N;
    }
    return true;
}

// Reads Length bytes at Offset into Into, however the system splits the read;
// Short when the file ends first.
TCopy ReadBytes(int Fd, char* Into, size_t Length, off_t Offset) {
    while (Length > 0) {
        ssize_t N = ::pread(Fd, Into, Length, Offset);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return TCopy::Failed;
        if (N == 0)
            return TCopy::Short;
        Into += N;
        Length -= static_cast<size_t>(N);
        Offset += N;
    }
    return TCopy::Done;
}

// Copies Length bytes at From in Source to To in Fd through a buffer.
TCopy CopyThroughBuffer(int Source, off_t From, int Fd, off_t To, off_t Length) {
    std::vector<char>& Chunk = SharedBuffer<char, TBufferUse::Copy>(StreamChunkBytes);
    for (off_t Done = 0; Done < Length;) {
        size_t Want = static_cast<size_t>(std::min<off_t>(Length - Done, Chunk.size()));
        TCopy Read = ReadBytes(Source, Chunk.data(), Want, From + Done);
        if (Read != TCopy::Done)
            return Read;
        if (!WriteBytes(Fd, std::string_view(Chunk.data(), Want), To + Done))
            return TCopy::Failed;
        Done += static_cast<off_t>(Want);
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

off_t TotalSize(std::span<const TPiece> Pieces) {
    off_t Size = 0;
    for (const TPiece& Piece : Pieces)
        Size += Piece.Length;
    return Size;
}

// How many bytes at the start the pieces leave as they are: the leading
// ranges that stay where they are.
off_t UnchangedPrefix(std::span<const TPiece> Pieces) {
    off_t Kept = 0;
    for (const TPiece& Piece : Pieces) {
        if (!Piece.IsRange() || Piece.From != Kept)
            break;
        Kept += Piece.Length;
    }
    return Kept;
}

std::string FolderOf(const std::string& Path) {
    size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string NameOf(const std::string& Path) {
    return Path.substr(Path.rfind('/') + 1);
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

// What went wrong after the file was touched, in one sentence for the user,
// with the system's reason when there is one.
TReplaceResult Incomplete(std::string* Report, const std::string& What, int Error) {
    // Paths are the file system's UTF-8; messages are ANSI.
    if (Report)
        *Report = Utf8ToAnsi(What) + (Error ? " (" + ErrorText(Error) + ")." : std::string("."));
    errno = Error ? Error : EBUSY;
    return TReplaceResult::Incomplete;
}

bool SyncFolder(const std::string& Folder) {
    TDescriptor Fd(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return Fd.Get() >= 0 && ::fsync(Fd.Get()) == 0 && Fd.Close();
}

// Writes, from Keep on, the bytes that the pieces put there; the bytes of the
// file from Keep on are those of Saved.
bool WriteTail(int Fd, std::span<const TPiece> Pieces, int Source, off_t Keep,
               const std::vector<char>& Saved) {
    off_t At = 0;
    for (const TPiece& Piece : Pieces) {
        off_t Skip = std::clamp<off_t>(Keep - At, 0, Piece.Length);
        off_t Length = Piece.Length - Skip;
        if (Length > 0 && !Piece.IsRange()) {
            if (!WriteBytes(Fd, Piece.Bytes.substr(static_cast<size_t>(Skip)), At + Skip))
                return false;
        } else if (Length > 0) {
            off_t From = Piece.From + Skip;
            // Bytes before Keep are never written, so they are read from the file.
            off_t Below = std::clamp<off_t>(Keep - From, 0, Length);
            if (Below > 0) {
                TCopy Copied = CopyThroughBuffer(Source, From, Fd, At + Skip, Below);
                if (Copied == TCopy::Short)
                    errno = EIO;
                if (Copied != TCopy::Done)
                    return false;
            }
            if (Length > Below && !WriteBytes(Fd,
                                              std::string_view(Saved.data() + (From + Below - Keep),
                                                               static_cast<size_t>(Length - Below)),
                                              At + Skip + Below))
                return false;
        }
        At += Piece.Length;
    }
    return true;
}

TReplaceResult RewriteInPlace(const std::string& Target, const TFileVersion& Read,
                              std::span<const TPiece> Pieces, std::string* Report) {
    TDescriptor Fd(
        ::open(Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    struct stat St;
    if (Fd.Get() < 0 || ::fstat(Fd.Get(), &St) != 0)
        return TReplaceResult::Failed;
    if (!Read.IsCurrent(&St))
        return TReplaceResult::Changed;
    off_t OldSize = Read.GetSize();
    for (const TPiece& Piece : Pieces)
        if (Piece.IsRange() && Piece.From + Piece.Length > OldSize)
            return TReplaceResult::Changed; // a range the file no longer holds
    off_t NewSize = TotalSize(Pieces);
    off_t Keep = std::min({UnchangedPrefix(Pieces), OldSize, NewSize});
    // The bytes that the change may overwrite, to put back should it fail. They
    // are held in memory, so there is a bound: memory stays small whatever the
    // file, and no configuration file holds this much after its change.
    if (OldSize - Keep > InPlaceBound) {
        errno = EFBIG;
        return TReplaceResult::Failed;
    }
    std::vector<char> Saved(static_cast<size_t>(OldSize - Keep));
    TCopy Kept = ReadBytes(Read.Descriptor(), Saved.data(), Saved.size(), Keep);
    if (Kept == TCopy::Short)
        errno = EIO; // fewer bytes than the file's size: not a file to edit
    if (Kept != TCopy::Done)
        return TReplaceResult::Failed;
    // Reserving the space first, without changing the size, keeps a full disk
    // from stopping the change halfway.
    if (NewSize > OldSize) {
        if (::fallocate(Fd.Get(), FALLOC_FL_KEEP_SIZE, 0, NewSize) != 0 && errno != EOPNOTSUPP &&
            errno != ENOSYS && errno != EINVAL)
            return TReplaceResult::Failed;
    }
    if (WriteTail(Fd.Get(), Pieces, Read.Descriptor(), Keep, Saved) &&
        (NewSize >= OldSize || ::ftruncate(Fd.Get(), NewSize) == 0) && ::fsync(Fd.Get()) == 0) {
        // Synced: what closing reports can no longer concern these bytes.
        Fd.Close();
        return TReplaceResult::Replaced;
    }
    int Error = errno;
    if (WriteBytes(Fd.Get(), std::string_view(Saved.data(), Saved.size()), Keep) &&
        ::ftruncate(Fd.Get(), OldSize) == 0 && ::fsync(Fd.Get()) == 0) {
        errno = Error;
        return TReplaceResult::Failed;
    }
    return Incomplete(Report,
                      "The disk refused both the change to " + Target +
                          " and putting its old bytes back: the file may be torn",
                      Error);
}

// Removes the file at Path; true when it is gone, also when the unlink
// reported an error but took effect. errno says why otherwise.
bool Unlink(const std::string& Path) {
    if (::unlink(Path.c_str()) == 0 || errno == ENOENT)
        return true;
    int Error = errno;
    struct stat St;
    if (::lstat(Path.c_str(), &St) != 0 && errno == ENOENT)
        return true;
    errno = Error;
    return false;
}

// Temporary files are named ".NAME.flp-PID-RANDOM.tmp", so that one left by
// a process that was killed can be told from another program's file.
constexpr std::string_view TemporaryTag = ".flp-";
constexpr std::string_view TemporaryEnd = ".tmp";

std::string TemporaryName(const std::string& Folder, const std::string& Name) {
    static std::mt19937_64 Random{std::random_device{}()};
    char Suffix[48];
    std::snprintf(Suffix, sizeof Suffix, "%.*s%ld-%012llx%.*s",
                  static_cast<int>(TemporaryTag.size()), TemporaryTag.data(),
                  static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(Random() & 0xFFFFFFFFFFFFull),
                  static_cast<int>(TemporaryEnd.size()), TemporaryEnd.data());
    return Folder + "/." + Name + Suffix;
}

// The process that made a temporary file of this utility, from its name; 0
// for any other name.
pid_t MakerOf(std::string_view Name) {
    if (!Name.starts_with('.') || !Name.ends_with(TemporaryEnd))
        return 0;
    Name.remove_suffix(TemporaryEnd.size());
    size_t Tag = Name.rfind(TemporaryTag);
    if (Tag == std::string_view::npos)
        return 0;
    std::string_view Rest = Name.substr(Tag + TemporaryTag.size());
    size_t Dash = Rest.find('-');
    if (Dash == 0 || Dash == std::string_view::npos || Rest.size() - Dash - 1 != 12 ||
        Rest.find_first_not_of("0123456789") != Dash ||
        Rest.substr(Dash + 1).find_first_not_of("0123456789abcdef") != std::string_view::npos ||
        Dash > 9)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(Rest.substr(0, Dash))));
}

// Removes this user's temporary files in Folder whose maker no longer runs.
// A file that cannot be removed is left for a later run: it is no part of
// the change being made.
void RemoveStaleTemporaries(const std::string& Folder) {
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir)
        return;
    while (dirent* Entry = ::readdir(Dir)) {
        pid_t Maker = MakerOf(Entry->d_name);
        if (Maker <= 0 || Maker == ::getpid() || ::kill(Maker, 0) == 0 || errno != ESRCH)
            continue;
        struct stat St;
        if (::fstatat(::dirfd(Dir), Entry->d_name, &St, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(St.st_mode) && St.st_uid == ::geteuid())
            ::unlinkat(::dirfd(Dir), Entry->d_name, 0);
    }
    ::closedir(Dir);
}

// A temporary file in the folder of the file it replaces: anonymous where the
// file system allows, named just before the swap.
class TTemporary {
public:
    // Creates it; Fd() < 0, with errno set, when that fails.
    TTemporary(const std::string& AFolder, const std::string& AName)
        : Folder(AFolder), Name(AName), File(Create(Folder, Name, Path)) {}
    ~TTemporary() { Remove(); }
    int Fd() const { return File.Get(); }
    const std::string& GetPath() const { return Path; }

    // Gives an anonymous file its name; true when it has one.
    bool Link() {
        if (!Path.empty())
            return true;
        char Proc[40];
        std::snprintf(Proc, sizeof Proc, "/proc/self/fd/%d", File.Get());
        for (int Try = 0; Try < 100; ++Try) {
            std::string Named = TemporaryName(Folder, Name);
            if (::linkat(AT_FDCWD, Proc, AT_FDCWD, Named.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                Path = Named;
                return true;
            }
            int Error = errno;
            // A link that reported an error may still have been made.
            struct stat Mine;
            struct stat There;
            if (::fstat(File.Get(), &Mine) == 0 && ::lstat(Named.c_str(), &There) == 0 &&
                Mine.st_dev == There.st_dev && Mine.st_ino == There.st_ino) {
                Path = Named;
                return true;
            }
            errno = Error;
            if (Error != EEXIST)
                return false;
        }
        return false;
    }
    bool Close() { return File.Close(); }
    // The name no longer belongs to this file (it was swapped or renamed).
    void Release() { Path.clear(); }
    // Removes the named file; true when it is gone.
    bool Remove() {
        if (Path.empty())
            return true;
        int Saved = errno;
        bool Gone = Unlink(Path);
        if (Gone)
            Path.clear();
        else
            Saved = errno;
        errno = Saved;
        return Gone;
    }

private:
    static int Create(const std::string& Folder, const std::string& Name, std::string& Path) {
        // An anonymous file is named through /proc, so only where /proc is.
        if (::access("/proc/self/fd", F_OK) == 0) {
            int Fd = ::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (Fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
                return Fd;
        }
        int Fd = -1;
        for (int Try = 0; Try < 100; ++Try) {
            Path = TemporaryName(Folder, Name);
            Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (Fd >= 0 || errno != EEXIST)
                break;
        }
        if (Fd < 0)
            Path.clear();
        return Fd;
    }

    std::string Folder;
    std::string Name;
    std::string Path;
    TDescriptor File;
};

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

// Whether the file at Path is the one Inode names; errno becomes Error.
bool IsAt(const std::string& Path, const struct stat& Inode, int Error = 0) {
    if (Error == 0)
        Error = errno;
    struct stat St;
    bool Same =
        ::lstat(Path.c_str(), &St) == 0 && St.st_dev == Inode.st_dev && St.st_ino == Inode.st_ino;
    errno = Error;
    return Same;
}

enum class TWhere { Mine, Other, Unknown };

// What is at Path: the file whose inode is Mine, another, or, when stat fails,
// nobody knows.
TWhere WhatIsAt(const std::string& Path, const struct stat& Mine) {
    struct stat St;
    if (::lstat(Path.c_str(), &St) != 0)
        return TWhere::Unknown;
    return St.st_dev == Mine.st_dev && St.st_ino == Mine.st_ino ? TWhere::Mine : TWhere::Other;
}

// After the swap: Target should hold this call's file (Mine) and TempPath the
// version read. Whatever else is found there is never removed: it may be
// another program's update.
TReplaceResult CheckSwappedOut(const std::string& TempPath, const struct stat& Mine,
                               const std::string& Target, const TFileVersion& Read,
                               std::string* Report) {
    struct stat Out;
    bool Checked = ::lstat(TempPath.c_str(), &Out) == 0;
    if (Checked && Read.IsCurrent(&Out)) {
        if (!Unlink(TempPath))
            return Incomplete(Report,
                              "The change to " + Target +
                                  " is made, but the file it replaced is "
                                  "left as " +
                                  TempPath,
                              errno);
        return TReplaceResult::Replaced;
    }
    int Error = errno;
    // Another program's update came in between the check and the swap (or the
    // file swapped out could not be looked at): it is given its place back,
    // provided the file in place is still this call's.
    Step(TReplaceStep::SwappingBack);
    const std::string SwappedOut =
        Checked ? "another program's version of it" : "the file it replaced";
    switch (WhatIsAt(Target, Mine)) {
    case TWhere::Other:
        return Incomplete(
            Report,
            "Another program changed " + Target + " twice during the change: " + Target +
                " holds its latest version, and the one before is kept as " + TempPath,
            0);
    case TWhere::Unknown:
        return Incomplete(Report,
                          Target + " holds the change, and " + SwappedOut + " is kept as " +
                              TempPath + ": neither could be checked",
                          errno);
    case TWhere::Mine:
        break;
    }
    if (::renameat2(AT_FDCWD, TempPath.c_str(), AT_FDCWD, Target.c_str(), RENAME_EXCHANGE) != 0 &&
        WhatIsAt(Target, Mine) != TWhere::Other) {
        Error = errno;
        return Incomplete(Report,
                          "Putting back " + SwappedOut + " failed: " + Target +
                              " holds the change, and " + SwappedOut + " is kept as " + TempPath,
                          Error);
    }
    // The temporary name should hold this call's file again.
    if (WhatIsAt(TempPath, Mine) != TWhere::Mine)
        return Incomplete(Report,
                          "Another program changed " + Target +
                              " twice during the change: " + Target +
                              " holds its earlier version, and the latest is kept as " + TempPath,
                          0);
    if (!Unlink(TempPath))
        return Incomplete(Report,
                          Target +
                              " is as another program left it, but this change to its "
                              "older version is left as " +
                              TempPath,
                          errno);
    errno = Error;
    return TReplaceResult::Changed;
}

TReplaceResult Failed(TTemporary& Temp, std::string* Report, const std::string& Target) {
    int Error = errno;
    if (!Temp.Remove())
        return Incomplete(Report,
                          "Unable to write to " + Target + "; the file is as it was, but " +
                              Temp.GetPath() + " could not be removed",
                          errno);
    errno = Error;
    return TReplaceResult::Failed;
}

// Puts the synced temporary file, whose inode is Mine, in the place of the
// original, unless the original is no longer the version read.
TReplaceResult Install(TTemporary& Temp, const struct stat& Mine, const std::string& Target,
                       const TFileVersion& Read, std::span<const TPiece> Pieces,
                       std::string* Report) {
    const std::string TempPath = Temp.GetPath();
    Step(TReplaceStep::Checking);
    struct stat St;
    bool Existing = ::stat(Target.c_str(), &St) == 0;
    if (!Existing && errno != ENOENT)
        return Failed(Temp, Report, Target);
    if (!Read.IsCurrent(Existing ? &St : nullptr))
        return Temp.Remove() ? TReplaceResult::Changed : Failed(Temp, Report, Target);
    Step(TReplaceStep::Swapping);
    if (!Existing) {
        if (::renameat2(AT_FDCWD, TempPath.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) ==
                0 ||
            (!FlagUnsupported(errno) && errno != EEXIST && IsAt(Target, Mine) &&
             !IsAt(TempPath, Mine))) {
            Temp.Release();
            return TReplaceResult::Replaced;
        }
        if (errno == EEXIST)
            return Temp.Remove() ? TReplaceResult::Changed : Failed(Temp, Report, Target);
        if (!FlagUnsupported(errno))
            return Failed(Temp, Report, Target);
    } else {
        int Swap =
            ::renameat2(AT_FDCWD, TempPath.c_str(), AT_FDCWD, Target.c_str(), RENAME_EXCHANGE);
        int Error = errno;
        // A swap that reported an error may still have taken effect.
        if (Swap == 0 || (!FlagUnsupported(Error) && IsAt(Target, Mine))) {
            Temp.Release(); // the temporary name now holds the file swapped out
            Step(TReplaceStep::Swapped);
            return CheckSwappedOut(TempPath, Mine, Target, Read, Report);
        }
        if (Error == ENOENT)
            return Temp.Remove() ? TReplaceResult::Changed
                                 : Failed(Temp, Report, Target); // deleted after the check
        if (RenameRefused(Error)) {
            if (!Temp.Remove())
                return Failed(Temp, Report, Target);
            return RewriteInPlace(Target, Read, Pieces, Report);
        }
        if (!FlagUnsupported(Error)) {
            errno = Error;
            return Failed(Temp, Report, Target);
        }
    }
    // A rename that reported an error may still have taken effect.
    if (::rename(TempPath.c_str(), Target.c_str()) == 0 || IsAt(Target, Mine)) {
        Temp.Release();
        return TReplaceResult::Replaced;
    }
    if (Existing && RenameRefused(errno)) {
        if (!Temp.Remove())
            return Failed(Temp, Report, Target);
        return RewriteInPlace(Target, Read, Pieces, Report);
    }
    return Failed(Temp, Report, Target);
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
    std::vector<char>& Chunk = SharedBuffer<char, TBufferUse::Copy>(ChunkBytesFor(TFileSource(Fd)));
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

// Why the existing regular file Target, as St gives it, may not be replaced
// (an errno), or 0. A file without any write permission bit counts as
// read-only for every user.
int RefusalOf(const std::string& Target, const struct stat& St) {
    if (!S_ISREG(St.st_mode))
        return EISDIR;
    if ((St.st_mode & 0222) == 0 || ::access(Target.c_str(), W_OK) != 0)
        return EACCES;
    return 0;
}

} // namespace

void SetReplaceHook(TReplaceHook AHook, void* Context) {
    Hook = AHook;
    HookContext = Context;
}

TFileVersion::TFileVersion(const std::string& Path) {
    // The clock is read before the file's state, so that any change the read
    // might miss comes after it.
    timespec Now;
    ::clock_gettime(CLOCK_REALTIME, &Now);
    struct stat St;
    Fd = OpenRegularFile(Path, &St);
    if (Fd < 0) {
        Error = errno;
        if (Error == ENOENT || Error == ENOTDIR)
            Status = TReadStatus::Absent;
        return;
    }
    Device = St.st_dev;
    Inode = St.st_ino;
    Size = St.st_size;
    Modified = St.st_mtim;
    CompareBytes = TimestampMayHideChanges(St.st_mtim, Now);
    if (CompareBytes) {
        Digest = DigestOf(Fd);
        if (!Digest) {
            Error = errno;
            return;
        }
        if ((*Digest)[2] < static_cast<std::uint64_t>(Size)) {
            Error = EIO;
            ShortRead = ShortReadText(static_cast<off_t>((*Digest)[2]), Size);
            return;
        }
    }
    Status = TReadStatus::Read;
}

TFileVersion::~TFileVersion() {
    if (Fd >= 0)
        ::close(Fd);
}

std::string TFileVersion::GetFailure() const {
    return ShortRead.empty() ? ErrorText(Error) : ShortRead;
}

bool TFileVersion::IsCurrent(const struct stat* Found) const {
    if (Status == TReadStatus::Absent)
        return Found == nullptr;
    if (Status != TReadStatus::Read || !Found || !IsSameFile(*Found))
        return false;
    struct stat Now;
    if (::fstat(Fd, &Now) != 0 || Now.st_size != Size || Now.st_mtim.tv_sec != Modified.tv_sec ||
        Now.st_mtim.tv_nsec != Modified.tv_nsec)
        return false;
    return !CompareBytes || DigestOf(Fd) == Digest;
}

TReplaceResult ReplaceWholeFile(const std::string& Path, const TFileVersion& Read,
                                std::span<const std::string_view> Pieces, std::string* Report) {
    std::vector<TPiece> Texts;
    for (std::string_view Bytes : Pieces)
        Texts.push_back(TPiece::Text(Bytes));
    return ReplaceFile(Path, Read, Texts, Report);
}

TReplaceResult ReplaceFile(const std::string& Path, const TFileVersion& Read,
                           std::span<const TPiece> Pieces, std::string* Report) {
    std::string Target;
    if (!FinalTarget(Path, Target))
        return TReplaceResult::Failed;
    struct stat St;
    bool Existing = ::stat(Target.c_str(), &St) == 0;
    if (!Existing && errno != ENOENT)
        return TReplaceResult::Failed;
    if (Existing) {
        if (int Error = RefusalOf(Target, St)) {
            errno = Error;
            return TReplaceResult::Failed;
        }
    }
    if (!Read.IsCurrent(Existing ? &St : nullptr))
        return TReplaceResult::Changed;
    if (Existing && St.st_nlink > 1)
        return RewriteInPlace(Target, Read, Pieces, Report);

    std::string Folder = FolderOf(Target);
    RemoveStaleTemporaries(Folder);
    TTemporary Temp(Folder, NameOf(Target));
    if (Temp.Fd() < 0) {
        if (Existing && (errno == EACCES || errno == EPERM))
            return RewriteInPlace(Target, Read, Pieces, Report);
        return TReplaceResult::Failed;
    }
    struct stat Mine;
    if (::fstat(Temp.Fd(), &Mine) != 0)
        return Failed(Temp, Report, Target);
    // Owner and group first (a change of owner clears the set-id bits), then
    // the mode, all before the sync. A file whose owner or group this user
    // cannot give a new file is rewritten in place, so that it keeps them.
    if (Existing && (Mine.st_uid != St.st_uid || Mine.st_gid != St.st_gid) &&
        ::fchown(Temp.Fd(), St.st_uid, St.st_gid) != 0) {
        if (!Temp.Remove())
            return Failed(Temp, Report, Target);
        return RewriteInPlace(Target, Read, Pieces, Report);
    }
    if (::fchmod(Temp.Fd(), Existing ? (St.st_mode & 07777) : NewFileMode()) != 0)
        return Failed(Temp, Report, Target);
    TCopy Written = WriteAll(Temp.Fd(), Pieces, Read.Descriptor());
    if (Written == TCopy::Short)
        return Temp.Remove() ? TReplaceResult::Changed : Failed(Temp, Report, Target);
    if (Written != TCopy::Done || ::fsync(Temp.Fd()) != 0 || !Temp.Link() || !Temp.Close())
        return Failed(Temp, Report, Target);
    TReplaceResult Result = Install(Temp, Mine, Target, Read, Pieces, Report);
    if (Result == TReplaceResult::Replaced && !SyncFolder(Folder))
        return Incomplete(Report,
                          "The change to " + Target +
                              " is made but not yet durable: syncing its folder failed",
                          errno);
    return Result;
}

TReplacePlan PlanReplace(const std::string& Path) {
    TReplacePlan Plan;
    std::string Target;
    if (!FinalTarget(Path, Target)) {
        Plan.Error = errno;
        return Plan;
    }
    const std::string Folder = FolderOf(Target);
    bool FolderTakesFiles = ::faccessat(AT_FDCWD, Folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    int FolderError = errno;
    struct stat St;
    if (::stat(Target.c_str(), &St) != 0) {
        Plan.Error = errno != ENOENT ? errno : FolderTakesFiles ? 0 : FolderError;
        return Plan;
    }
    if ((Plan.Error = RefusalOf(Target, St)) != 0)
        return Plan;
    if (St.st_nlink > 1)
        Plan.Why = "it has " + std::to_string(St.st_nlink) + " hard links";
    else if (!FolderTakesFiles)
        Plan.Why = "its folder refuses new files";
    else if (::geteuid() != 0 && St.st_uid != ::geteuid())
        Plan.Why = "this user cannot give a new file its owner";
    Plan.InPlace = !Plan.Why.empty();
    if (Plan.InPlace && St.st_size > InPlaceBound)
        Plan.Error = EFBIG;
    return Plan;
}
