/*
 * Reads bytes from memory or from a file through one retrying loop; the file source reads with
 * pread at its own offset.
 */
#include "platform/files/ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

size_t TByteSource::Read(char* Into, size_t Room) {
    // Returns 0 only at the end or after a failure, which ReadFailed tells apart; EINTR is
    // retried, and once AtEnd is set no further read is made.
    while (!AtEnd && Room > 0) {
        ssize_t N = ReadSome(Into, Room);
        if (N > 0)
            return static_cast<size_t>(N);
        if (N < 0 && errno == EINTR)
            continue;
        ReadFailed = N < 0;
        AtEnd = true;
    }
    return 0;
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

size_t TFileSource::SizeHint() const {
    struct stat St;
    // SIZE_MAX when the size cannot be read; 0 once the offset has passed the size, as after the
    // file shrank.
    if (::fstat(Fd, &St) != 0 || St.st_size < 0)
        return SIZE_MAX;
    return St.st_size > Offset ? static_cast<size_t>(St.st_size - Offset) : 0;
}
