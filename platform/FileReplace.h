// Whole-file reads and all-or-nothing replacements on the local file system.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
    void Grow(size_t NewCapacity);

    std::unique_ptr<char[]> Data;
    size_t Size = 0;
    size_t Capacity = 0;
};

// The file's bytes. Status says whether the file was read, is absent (or its
// folder is), or exists but could not be read as a regular file.
std::optional<TFileBytes> ReadWholeFile(const std::string& Path, TReadStatus* Status = nullptr);

// Makes the pieces, one after the other, the whole content of the file at Path (created when
// absent, in an existing folder). The content goes to a private temporary file in the same folder,
// is synced, takes the original's mode, owner and group where permitted, and is renamed over the
// original; then the folder is synced. A symbolic link stays a link: its final target is replaced.
// A file with more than one hard link, or in a folder where no temporary file can be created, is
// rewritten in place, its space reserved first.
//
// A file without any write permission bit counts as read-only for every user.
// Returns false, with errno set, when the file could not be replaced; the
// original is then as it was and no temporary file remains.
bool ReplaceWholeFile(const std::string& Path, std::span<const std::string_view> Pieces);
