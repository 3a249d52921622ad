/*
 * Reads a regular file whole into a buffer sized by fstat. ReadWholeFile opens it through
 * OpenRegularFile and maps ENOENT or ENOTDIR to Absent. ReadFrom then reads to end of file,
 * growing the buffer only when the file holds more than stat reported.
 */
#include "platform/files/linux/WholeFile.h"

#include "platform/files/linux/Descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void TFileBytes::Grow(size_t NewCapacity) {
    // A zero hint still allocates one byte, so Data is never null, while Capacity stays 0 so the
    // first read goes to Probe.
    std::unique_ptr<char[]> Larger(new char[NewCapacity ? NewCapacity : 1]);
    if (Size)
        std::memcpy(Larger.get(), Data.get(), Size);
    Data = std::move(Larger);
    Capacity = NewCapacity;
}

std::optional<TFileBytes> TFileBytes::ReadFrom(int Fd, size_t SizeHint) {
    TFileBytes Bytes;
    Bytes.Grow(SizeHint);
    for (;;) {
        char Probe[4096];
        // Past the size that fstat gave, read into a small buffer first, so
        // that the usual end of file costs no reallocation.
        bool Full = Bytes.Size == Bytes.Capacity;
        char* Into = Full ? Probe : Bytes.Data.get() + Bytes.Size;
        size_t Room = Full ? sizeof Probe : Bytes.Capacity - Bytes.Size;
        ssize_t N = ::read(Fd, Into, Room);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return std::nullopt;
        if (N == 0)
            break;
        if (Full) {
            // Grows by half plus the probe size, so the N probe bytes always fit: from a capacity
            // of 0 it grows to 4096.
            Bytes.Grow(Bytes.Capacity + Bytes.Capacity / 2 + sizeof Probe);
            std::memcpy(Bytes.Data.get() + Bytes.Size, Probe, static_cast<size_t>(N));
        }
        Bytes.Size += static_cast<size_t>(N);
    }
    return Bytes;
}

TFileRead ReadWholeFile(const std::string& Path) {
    TFileRead Result;
    struct stat St;
    TDescriptor Fd(OpenRegularFile(Path, &St));
    if (Fd.Get() < 0 && (errno == ENOENT || errno == ENOTDIR))
        Result.Status = TReadStatus::Absent;
    // Any other open failure leaves Status at Unreadable.
    if (Fd.Get() < 0)
        return Result;
    std::optional<TFileBytes> Bytes =
        TFileBytes::ReadFrom(Fd.Get(), static_cast<size_t>(St.st_size));
    if (Bytes) {
        Result.Status = TReadStatus::Read;
        Result.Bytes = std::move(*Bytes);
    }
    return Result;
}
