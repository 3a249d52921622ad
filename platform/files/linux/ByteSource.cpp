/*
 * Reads bytes in order from a source and records why reading stopped. Read drives a subclass's
 * ReadSome until it gets bytes or meets the end, and stores a failure text once. TMemorySource
 * hands out a view's bytes. TFileSource reads with pread from its own Offset. It compares the end
 * it reaches with the size the file had when opened.
 */
#include "platform/files/linux/ByteSource.h"

#include "platform/files/linux/Descriptor.h"
#include "platform/system/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

size_t TByteSource::Read(char* Into, size_t Room) {
    while (!AtEnd && Room > 0) {
        // A Room of 0 skips the loop and returns 0 without marking the end.
        ssize_t N = ReadSome(Into, Room);
        if (N > 0)
            return static_cast<size_t>(N);
        if (N < 0 && errno == EINTR)
            continue;
        // errno is only consulted when N is negative; a clean end takes EndFailure, which may be
        // empty and so leaves Failed false.
        Failure = N < 0 ? ErrorText(errno) : EndFailure();
        AtEnd = true;
    }
    return 0;
}

void TByteSource::RaiseIfFailed(const std::string& Name) const {
    if (Failed())
        throw EInOutError("Unable to read " + Name + ": " + Failure);
}

ssize_t TMemorySource::ReadSome(char* Into, size_t Room) {
    size_t N = std::min(Room, Rest.size());
    std::memcpy(Into, Rest.data(), N);
    Rest.remove_prefix(N);
    return static_cast<ssize_t>(N);
}

ssize_t TFileSource::ReadSome(char* Into, size_t Room) {
    ssize_t N = ::pread(Fd, Into, Room, Offset);
    if (N > 0)
        Offset += N;
    return N;
}

std::string TFileSource::EndFailure() const {
    // With Size 100 and the end met at Offset 60, the failure is "it ended after 60 of its 100
    // bytes"; Size -1 means no size was given, so no end is a failure.
    return Size >= 0 && Offset < Size ? ShortReadText(Offset, Size) : std::string();
}

std::string ShortReadText(off_t Read, off_t Size) {
    return "it ended after " + std::to_string(Read) + " of its " + std::to_string(Size) + " bytes";
}

size_t TFileSource::SizeHint() const {
    off_t End = Size;
    struct stat St;
    if (End < 0 && ::fstat(Fd, &St) == 0)
        End = St.st_size;
    if (End < 0)
        return SIZE_MAX;
    // With Size 100 and Offset 30 the hint is 70; an Offset past End gives 0.
    return End > Offset ? static_cast<size_t>(End - Offset) : 0;
}
