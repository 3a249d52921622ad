// Whole-file reads and all-or-nothing replacements on the local file system.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>

enum class TReadStatus { Read, Absent, Unreadable };

// A file's bytes, in a buffer that is not cleared before the file is read
// into it.
class TFileBytes {
public:
    TFileBytes() = default;
    explicit TFileBytes(std::string_view Bytes);
    std::string_view View() const { return {Data.get(), Size}; }

private:
    friend std::optional<TFileBytes> ReadWholeFile(const std::string&, TReadStatus*);
    friend class TFileVersion;
    // Reads from Fd to its end; SizeHint is the size fstat gave.
    static std::optional<TFileBytes> ReadFrom(int Fd, size_t SizeHint);
    void Grow(size_t NewCapacity);

    std::unique_ptr<char[]> Data;
    size_t Size = 0;
    size_t Capacity = 0;
};

// The file's bytes. Status says whether the file was read, is absent (or its
// folder is), or exists but could not be read as a regular file.
std::optional<TFileBytes> ReadWholeFile(const std::string& Path, TReadStatus* Status = nullptr);

// One read of a file that is about to be changed, and what tells that version of the file apart
// from any later one: its device, inode, size and modification time in nanoseconds, and its bytes
// when the file changed so shortly before the read that a further change might keep the same
// timestamp (file systems that keep whole seconds; the kernel's clock tick). The file stays open
// for the object's life, so no other file can take its inode number in the meantime.
class TFileVersion {
public:
    // Reads the file at Path, following links.
    explicit TFileVersion(const std::string& Path);
    ~TFileVersion();
    TFileVersion(const TFileVersion&) = delete;
    TFileVersion& operator=(const TFileVersion&) = delete;

    // Read, Absent (the file or its folder), or Unreadable (not a regular file, or not readable).
    TReadStatus GetStatus() const { return Status; }
    // The bytes read; empty unless the status is Read.
    std::string_view View() const { return Bytes.View(); }
    // True when Found, what stat says of the file now at the path, is the file that was read and it
    // is still as it was; for a file that was absent, true when Found is null (still absent).
    bool IsCurrent(const struct stat* Found) const;

private:
    bool SameBytes() const;

    TFileBytes Bytes;
    TReadStatus Status = TReadStatus::Unreadable;
    int Fd = -1;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    bool CompareBytes = false;
};

enum class TReplaceResult {
    Replaced,
    Changed, // the file is no longer the version read; nothing was written
    Failed,  // errno says why; the file is as it was
};

// Makes the pieces, one after the other, the whole content of the file at Path (created when
// absent, in an existing folder), provided the file is still the version Read. The content goes to
// a private temporary file in the same folder, is synced, takes the original's mode, owner and
// group where permitted, and is put in the original's place; then the folder is synced. A symbolic
// link stays a link: its final target is replaced.
//
// Right before the temporary file takes the original's place, the original is checked against
// Read; the two are then swapped in one step and the file swapped out is checked again, and should
// another program's update have come in between, it is swapped back (where the file system cannot
// swap, the temporary file is renamed over the original after the check). A new file never replaces
// one that appeared meanwhile.
//
// A file with more than one hard link, in a folder where no temporary file can be created, or
// whose replacement by rename is refused (another user's file in a sticky folder, a mount point) is
// rewritten in place, after the same check, its space reserved first.
//
// A file without any write permission bit counts as read-only for every user.
// Returns Failed, with errno set, when the file could not be replaced, and Changed when it is no
// longer the version read; either way the original is as it was and no temporary file remains
// (short of a swap back that the file system refuses, which leaves the other program's update
// under the temporary name).
TReplaceResult ReplaceWholeFile(const std::string& Path, const TFileVersion& Read,
                                std::span<const std::string_view> Pieces);
