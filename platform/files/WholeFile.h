// Whole-file reads of small files.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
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
