// Whole-file reads of small files.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What a look at a path found: a file read (or opened), no file (or no
// folder), or something there that could not be read as a regular file.
enum class TReadStatus { Read, Absent, Unreadable };

struct TFileRead;

// A file's bytes, in a buffer that is not cleared before the file is read
// into it.
class TFileBytes {
public:
    TFileBytes() = default;
    std::string_view View() const { return {Data.get(), Size}; }

private:
    friend TFileRead ReadWholeFile(const std::string& Path);
    // Reads from Fd to its end; SizeHint is the size fstat gave.
    static std::optional<TFileBytes> ReadFrom(int Fd, size_t SizeHint);
    void Grow(size_t NewCapacity);

    std::unique_ptr<char[]> Data;
    size_t Size = 0;
    size_t Capacity = 0;
};

// What a whole-file read found: Read, with the file's bytes; Absent (the file
// or its folder), or Unreadable (there but not a regular file, or its bytes
// could not be read), both with no bytes.
struct TFileRead {
    TReadStatus Status = TReadStatus::Unreadable;
    TFileBytes Bytes;
};

// Reads the file at Path, following links, to its end; only a regular file is
// opened, as OpenRegularFile opens it (never a device, FIFO or socket).
TFileRead ReadWholeFile(const std::string& Path);
