// Where a file's bytes come from when they are read once, in order, through
// a small buffer instead of being held whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class TByteSource {
public:
    virtual ~TByteSource() = default;
    // Up to Room bytes into Into; 0 at the end, and from then on. A read
    // error counts as the end and sets Failed.
    size_t Read(char* Into, size_t Room);
    bool Failed() const { return !Failure.empty(); }
    // Why the read failed, as the system says it; empty when it did not.
    const std::string& GetFailure() const { return Failure; }
    // Raises EInOutError naming Name and the reason when the read failed.
    void RaiseIfFailed(const std::string& Name) const;
    // About how many bytes are left to read, for sizing a buffer; the source
    // may turn out longer or shorter. SIZE_MAX when it cannot be told.
    virtual size_t SizeHint() const { return SIZE_MAX; }

protected:
    // As Read; -1 on an error, with errno set.
    virtual ssize_t ReadSome(char* Into, size_t Room) = 0;
    // Called at the end: a reason when the source ended too soon.
    virtual std::string EndFailure() const { return {}; }

private:
    std::string Failure;
    bool AtEnd = false;
};

// Bytes held in memory; they must outlive the source.
class TMemorySource : public TByteSource {
public:
    explicit TMemorySource(std::string_view Bytes) : Rest(Bytes) {}
    size_t SizeHint() const override { return Rest.size(); }

protected:
    ssize_t ReadSome(char* Into, size_t Room) override;

private:
    std::string_view Rest;
};

// An open file from Offset on, read with pread: the descriptor's own offset
// stays as it is. The descriptor stays the caller's. Given the Size the file
// had when it was opened, an end before it is a failure: fewer bytes than the
// file promised are not the file.
class TFileSource : public TByteSource {
public:
    explicit TFileSource(int AFd, off_t AOffset = 0, off_t ASize = -1)
        : Fd(AFd), Offset(AOffset), Size(ASize) {}
    // From the size the file had when it was opened, else as fstat gives it now.
    size_t SizeHint() const override;

protected:
    ssize_t ReadSome(char* Into, size_t Room) override;
    std::string EndFailure() const override;

private:
    int Fd;
    off_t Offset;
    off_t Size;
};

// The reason given for a file that ended after Read of its Size bytes.
std::string ShortReadText(off_t Read, off_t Size);

// What a shared buffer is for: each reader that may be in use while another
// one is has a buffer of its own.
enum class TBufferUse {
    ProfileLines, // the profile reader's lines, in the file's own units
    ProfileStage, // UTF-16 bytes on their way to the profile reader's units
    Copy,         // bytes copied into a replacement, and the digest of a file
    RegistryLines // the registry reader's lines
};

// The buffer that the reads of this thread share, one for each Use: it keeps
// its pages from one read to the next, since touching fresh memory costs more
// than reading the file. At least Size elements; a Release brings a buffer
// that a long line made larger back to Size.
template <typename Unit, TBufferUse Use = TBufferUse::ProfileLines>
std::vector<Unit>& SharedBuffer(size_t Size) {
    thread_local std::vector<Unit> Buffer;
    if (Buffer.size() < Size)
        Buffer.resize(Size);
    return Buffer;
}
template <typename Unit> void ReleaseLarger(std::vector<Unit>& Buffer, size_t Size) {
    if (Buffer.size() > Size) {
        Buffer.resize(Size);
        Buffer.shrink_to_fit();
    }
}

// Makes room at the end of a buffer that holds Filled units, of which those
// before Pos are handed out: moves the rest to the front, and doubles the
// buffer when one line fills it. Returns how many units went; Pos becomes 0.
template <typename Unit> size_t MakeRoom(std::vector<Unit>& Buffer, size_t& Pos, size_t& Filled) {
    size_t Dropped = Pos;
    if (Pos > 0) {
        std::copy(Buffer.begin() + static_cast<std::ptrdiff_t>(Pos),
                  Buffer.begin() + static_cast<std::ptrdiff_t>(Filled), Buffer.begin());
        Filled -= Pos;
        Pos = 0;
    }
    if (Filled == Buffer.size())
        Buffer.resize(Buffer.size() * 2);
    return Dropped;
}

// Bytes the reads take at a time.
constexpr size_t StreamChunkBytes = 256 << 10;

// The longest line that a reader holds whole (a value looked up, a header
// that may name it); the readers refuse a longer one, so that memory stays
// bounded whatever a file holds.
constexpr size_t HeldLineBytes = 16 << 20;

// The size of a buffer to read Source through: the chunk, or less for a
// smaller source (a fresh page touched costs more than the read of a small
// file). One more byte than the hint, so that the end is seen without growing.
inline size_t ChunkBytesFor(const TByteSource& Source) {
    constexpr size_t Least = 4096;
    size_t Hint = Source.SizeHint();
    return Hint >= StreamChunkBytes ? StreamChunkBytes : std::max(Hint + 1, Least);
}
