// Files opened for a change, and all-or-nothing replacements on the local
// file system.
#pragma once

#include "platform/files/linux/WholeFile.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>

// A file that is about to be changed, open for reading, and what tells this version of the file
// apart from any later one: its device, inode, size and modification time in nanoseconds, and a
// digest of its bytes when the file changed so shortly before it was opened that a further change
// might keep the same timestamp (file systems that keep whole seconds; the kernel's clock tick).
// The file stays open for the object's life, so no other file can take its inode number in the
// meantime; its content is read through Descriptor, never held whole. It is opened as
// OpenRegularFile opens a file.
class TFileVersion {
public:
    // Opens the file at Path, following links.
    explicit TFileVersion(const std::string& Path);
    ~TFileVersion();
    TFileVersion(const TFileVersion&) = delete;
    TFileVersion& operator=(const TFileVersion&) = delete;

    // Read (open), Absent (the file or its folder), or Unreadable (not a regular file, not
    // readable, or its bytes could not be read).
    TReadStatus GetStatus() const { return Status; }
    // Why the file is Unreadable: the errno of the open or read that failed (EIO for a file that
    // ended before its size), and the reason in words.
    int GetError() const { return Error; }
    std::string GetFailure() const;
    // The open file, for reading with pread; -1 unless the status is Read.
    int Descriptor() const { return Status == TReadStatus::Read ? Fd : -1; }
    // The size the file had when it was opened.
    off_t GetSize() const { return Size; }
    // True when Found, what stat says of the file now at the path, is the file that was opened and
    // it is still as it was; for a file that was absent, true when Found is null (still absent).
    bool IsCurrent(const struct stat* Found) const;
    // True when Found is the file that was opened, whatever has happened to it since.
    bool IsSameFile(const struct stat& Found) const {
        return Found.st_dev == Device && Found.st_ino == Inode;
    }

private:
    TReadStatus Status = TReadStatus::Unreadable;
    int Fd = -1;
    int Error = 0;
    std::string ShortRead;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    bool CompareBytes = false;
    std::optional<std::array<std::uint64_t, 3>> Digest;
};

// A piece of new content: bytes given, or Length bytes of the file read, from From on.
struct TPiece {
    std::string_view Bytes;
    off_t From = -1;
    off_t Length = 0;

    static TPiece Text(std::string_view Bytes) {
        return {Bytes, -1, static_cast<off_t>(Bytes.size())};
    }
    static TPiece Range(size_t From, size_t Length) {
        return {{}, static_cast<off_t>(From), static_cast<off_t>(Length)};
    }
    bool IsRange() const { return From >= 0; }
};

enum class TReplaceResult {
    Replaced,
    Changed,    // the file is no longer the version read; nothing was written
    Failed,     // errno says why; the file is as it was and nothing is left beside it
    Incomplete, // something went wrong after the file was touched: the report says what is on disk
};

// The steps of a replacement at which a test may act as another program would (a test seam; none
// is set in the utility): right before the file is checked against the version read, between the
// check and the swap, right after the swap (before the file swapped out is checked), and right
// before a swap back.
enum class TReplaceStep { Checking, Swapping, Swapped, SwappingBack };
using TReplaceHook = void (*)(TReplaceStep Step, void* Context);
void SetReplaceHook(TReplaceHook Hook, void* Context);

// Makes the pieces, one after the other, the whole content of the file at Path (created when
// absent, in an existing folder), provided the file is still the version Read. The content goes to
// a private temporary file in the same folder (anonymous where the file system allows, O_TMPFILE,
// and given a name only right before the swap), takes the original's owner, group and mode, is
// synced, and is put in the original's place; then the folder is synced. A symbolic link stays a
// link: its final target is replaced. Temporary files that this utility left in that folder,
// named ".NAME.flp-PID-RANDOM.tmp" by a process that no longer runs, are removed first.
//
// Right before the temporary file takes the original's place, the original is checked against
// Read; the two are then swapped in one step and the file swapped out is checked again, and should
// another program's update have come in between, it is swapped back, provided the file in place is
// still the one this call put there (where the file system cannot swap, the temporary file is
// renamed over the original after the check). A new file never replaces one that appeared
// meanwhile. A rename that took effect but reported an error counts as done.
//
// A file with more than one hard link, in a folder where no temporary file can be created, whose
// owner or group this user cannot give to a new file, or whose replacement by rename is refused
// (another user's file in a sticky folder, a mount point) is rewritten in place, after the same
// check: the bytes from the first one that changes to the end are kept in memory and put back
// should any step fail, so the file is the old or the new content, short of a disk that refuses
// the putting back too.
//
// A file without any write permission bit counts as read-only for every user.
// Returns Failed, with errno set, when the file could not be replaced, and Changed when it is no
// longer the version read; either way the original is as it was and no temporary file remains.
// Returns Incomplete, with one sentence in Report (when given) that names the file and says what is
// on disk and why, when the change is made but its folder could not be synced (not yet durable), a
// file could not be removed beside it, a swap back failed, or a rewrite in place could not be
// undone.
//
// A piece that is a range of Read is copied from it by the kernel where the file systems allow
// (copy_file_range), else through a small buffer; a range that the file no longer holds whole
// means that it changed: Changed.
TReplaceResult ReplaceFile(const std::string& Path, const TFileVersion& Read,
                           std::span<const TPiece> Pieces, std::string* Report = nullptr);
// What ReplaceFile would do with the file at Path, found by the checks it makes before it
// writes, short of writing: Error is the errno it would fail with (0: none), InPlace that the
// file would be rewritten in place, and Why the reason for that ("it has 2 hard links", "its
// folder refuses new files", "this user cannot give a new file its owner"). A file rewritten in
// place that is larger than the bytes such a rewrite keeps to put back (InPlaceBound) fails with
// EFBIG; ReplaceFile keeps only the bytes from the first one that changes, so it may let through
// a file that this refuses, never the other way round.
struct TReplacePlan {
    int Error = 0;
    bool InPlace = false;
    std::string Why;
};
TReplacePlan PlanReplace(const std::string& Path);
// The most bytes that a rewrite in place keeps to put back.
inline constexpr off_t InPlaceBound = off_t(32) << 20;

// The same with every piece given as bytes. For the tests: the utility itself
// always writes through ReplaceFile.
TReplaceResult ReplaceWholeFile(const std::string& Path, const TFileVersion& Read,
                                std::span<const std::string_view> Pieces,
                                std::string* Report = nullptr);
