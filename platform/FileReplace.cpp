/*
 * Reads whole files into a growable buffer, and replaces a file's whole content with a list of
 * byte pieces. ReplaceWholeFile first follows links to the final target. It then writes the pieces
 * into a fresh temporary file in the same folder, syncs it, copies the mode and owner, renames it
 * over the target and syncs the folder. A target with several hard links, or an existing target
 * whose folder refuses the temporary file, is rewritten in place by RewriteInPlace instead.
 * TDescriptor closes each descriptor it holds on every return path, keeping errno for the caller.
 */
#include "FileReplace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out, keeping errno as it was.
class TDescriptor {
public:
    explicit TDescriptor(int Fd) : Fd(Fd) {}
    // A negative Fd, as after Close or a failed open, is not closed again.
    ~TDescriptor() {
        if (Fd >= 0) {
            // Keeping errno lets a failing path report the error of the call that failed, not the
            // error of close.
            int Saved = errno;
            ::close(Fd);
            errno = Saved;
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return Fd; }
    // Closes now and reports the result, which for a written file matters.
    bool Close() {
        // Fd becomes -1 whatever close returns, so the destructor never closes it a second time.
        int Result = ::close(Fd);
        Fd = -1;
        return Result == 0;
    }

private:
    int Fd;
};

// Writes the pieces back to back from offset 0 with pwrite, so the descriptor's position does not
// matter. A short write continues where it stopped, and EINTR retries. For pieces of 3 and 5
// bytes, the second starts at offset 3.
bool WriteAll(int Fd, std::span<const std::string_view> Pieces) {
    off_t Offset = 0;
    for (std::string_view Bytes : Pieces) {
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
    }
    return true;
}

off_t TotalSize(std::span<const std::string_view> Pieces) {
    off_t Size = 0;
    for (std::string_view Piece : Pieces)
        Size += static_cast<off_t>(Piece.size());
    return Size;
}

// The part of Path before its last slash: "a/b" gives "a", "/b" gives "/", and a bare name gives
// ".".
std::string FolderOf(const std::string& Path) {
    size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// Follows symbolic links to the file that is finally named.
bool FinalTarget(const std::string& Path, std::string& Target) {
    Target = Path;
    // Stops with true at the first path that is not a link or cannot be lstat'ed, so a missing
    // final target is allowed. After 40 hops it gives false with ELOOP.
    for (int Hop = 0; Hop < 40; ++Hop) {
        struct stat St;
        if (::lstat(Target.c_str(), &St) != 0 || !S_ISLNK(St.st_mode))
            return true;
        char Buffer[PATH_MAX];
        ssize_t N = ::readlink(Target.c_str(), Buffer, sizeof Buffer);
        // readlink does not terminate its text, and a result that fills the whole buffer may be
        // cut short, so it counts as a failure.
        if (N < 0 || N == static_cast<ssize_t>(sizeof Buffer))
            return false;
        std::string Link(Buffer, static_cast<size_t>(N));
        // A relative link is resolved against the folder that holds the link itself.
        Target = Link[0] == '/' ? Link : FolderOf(Target) + "/" + Link;
    }
    errno = ELOOP;
    return false;
}

// Makes the rename durable in the folder. Failures are ignored, as the new file is already in
// place.
void SyncFolder(const std::string& Folder) {
    int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0) {
        ::fsync(Fd);
        ::close(Fd);
    }
}

bool RewriteInPlace(const std::string& Target, std::span<const std::string_view> Pieces) {
    // O_NOFOLLOW refuses a link at Target; callers pass the resolved final target.
    TDescriptor Fd(::open(Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (Fd.Get() < 0)
        return false;
    // Reserving the space first keeps a full disk from cutting the content short.
    off_t Size = TotalSize(Pieces);
    if (Size > 0) {
        int Error = ::posix_fallocate(Fd.Get(), 0, Size);
        // A file system that cannot reserve space reports EOPNOTSUPP or EINVAL, and the write then
        // goes ahead without the reservation.
        if (Error != 0 && Error != EOPNOTSUPP && Error != EINVAL) {
            errno = Error;
            return false;
        }
    }
    // ftruncate cuts off the old tail when the new content is shorter: with 100 old bytes and 60
    // new, bytes 60 to 99 go.
    if (!WriteAll(Fd.Get(), Pieces) || ::ftruncate(Fd.Get(), Size) != 0 || ::fsync(Fd.Get()) != 0)
        return false;
    // The result of close is returned, because a deferred write error may only show there.
    return Fd.Close();
}

// Tries up to 100 random names of the form Folder/.Name.<12 hex digits>.tmp. Each is created
// exclusively with mode 0600, so no existing file or link is reused. Only a name clash (EEXIST)
// leads to another try. Returns the descriptor, or -1 with errno set.
int CreateTemporary(const std::string& Folder, const std::string& Name, std::string& TempPath) {
    // One generator, seeded once per process, serves every call.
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

// umask can only be read by setting it, so it is set to 0 and put straight back. With umask 022
// this gives 0644.
mode_t NewFileMode() {
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

} // namespace

// Grow allocates at least one byte, so Data is not null even for empty Bytes.
TFileBytes::TFileBytes(std::string_view Bytes) {
    Grow(Bytes.size());
    std::memcpy(Data.get(), Bytes.data(), Bytes.size());
    Size = Bytes.size();
}

// NewCapacity must be at least Size, as Size bytes are copied into the new buffer.
void TFileBytes::Grow(size_t NewCapacity) {
    std::unique_ptr<char[]> Larger(new char[NewCapacity ? NewCapacity : 1]);
    if (Size)
        std::memcpy(Larger.get(), Data.get(), Size);
    Data = std::move(Larger);
    Capacity = NewCapacity;
}

std::optional<TFileBytes> ReadWholeFile(const std::string& Path, TReadStatus* Status) {
    TReadStatus Ignored;
    // With a null Status, the result goes to a local that is discarded.
    TReadStatus& Result = Status ? *Status : Ignored;
    // Unreadable is set first, so every early return other than the absent case reports it.
    Result = TReadStatus::Unreadable;
    // Non-blocking, so that a FIFO in the file's place cannot hold the caller.
    TDescriptor Fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // Only a missing file or folder counts as Absent. Other open errors, and any file that is not
    // regular, leave Unreadable.
    if (Fd.Get() < 0 && (errno == ENOENT || errno == ENOTDIR))
        Result = TReadStatus::Absent;
    struct stat St;
    if (Fd.Get() < 0 || ::fstat(Fd.Get(), &St) != 0 || !S_ISREG(St.st_mode))
        return std::nullopt;
    TFileBytes Bytes;
    // Capacity starts at the size fstat reported, so a file that does not grow while it is read
    // needs no reallocation.
    Bytes.Grow(static_cast<size_t>(St.st_size));
    for (;;) {
        char Probe[4096];
        // Past the size that fstat gave, read into a small buffer first, so
        // that the usual end of file costs no reallocation.
        bool Full = Bytes.Size == Bytes.Capacity;
        char* Into = Full ? Probe : Bytes.Data.get() + Bytes.Size;
        size_t Room = Full ? sizeof Probe : Bytes.Capacity - Bytes.Size;
        ssize_t N = ::read(Fd.Get(), Into, Room);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return std::nullopt;
        if (N == 0)
            break;
        if (Full) {
            // Grows by half plus the probe size: a full 1000-byte buffer grows to 1000 + 500 +
            // 4096 = 5596 bytes before the probed bytes are appended.
            Bytes.Grow(Bytes.Capacity + Bytes.Capacity / 2 + sizeof Probe);
            std::memcpy(Bytes.Data.get() + Bytes.Size, Probe, static_cast<size_t>(N));
        }
        Bytes.Size += static_cast<size_t>(N);
    }
    Result = TReadStatus::Read;
    return Bytes;
}

// Returns false with errno set when any step fails.
bool ReplaceWholeFile(const std::string& Path, std::span<const std::string_view> Pieces) {
    std::string Target;
    if (!FinalTarget(Path, Target))
        return false;
    struct stat St;
    bool Existing = ::stat(Target.c_str(), &St) == 0;
    // Any stat error other than absence stops here; an absent target is created.
    if (!Existing && errno != ENOENT)
        return false;
    if (Existing) {
        if (!S_ISREG(St.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // A file with no write bit counts as read-only even for a user, such as root, whom access
        // would let write.
        if ((St.st_mode & 0222) == 0 || ::access(Target.c_str(), W_OK) != 0) {
            errno = EACCES;
            return false;
        }
        // Renaming a new file over a hard-linked one would split it from its other links, so the
        // file is rewritten in place.
        if (St.st_nlink > 1)
            return RewriteInPlace(Target, Pieces);
    }

    std::string Folder = FolderOf(Target);
    std::string TempPath;
    TDescriptor Fd(CreateTemporary(Folder, Target.substr(Target.rfind('/') + 1), TempPath));
    if (Fd.Get() < 0) {
        // When the folder refuses new files but the existing target can be written, the target is
        // rewritten in place.
        if (Existing && (errno == EACCES || errno == EPERM))
            return RewriteInPlace(Target, Pieces);
        return false;
    }
    bool Ok = WriteAll(Fd.Get(), Pieces) && ::fsync(Fd.Get()) == 0 &&
              ::fchmod(Fd.Get(), Existing ? (St.st_mode & 07777) : NewFileMode()) == 0;
    if (Ok && Existing && ::fchown(Fd.Get(), St.st_uid, St.st_gid) != 0)
        errno = 0; // not permitted for this user: the file becomes the user's own
    // The rename is the one step that puts the content in place, and it is done only after the
    // close succeeds.
    Ok = Ok && Fd.Close() && ::rename(TempPath.c_str(), Target.c_str()) == 0;
    if (!Ok) {
        // The temporary file is removed on any failure, with errno kept from the step that failed.
        int Saved = errno;
        ::unlink(TempPath.c_str());
        errno = Saved;
        return false;
    }
    SyncFolder(Folder);
    return true;
}
