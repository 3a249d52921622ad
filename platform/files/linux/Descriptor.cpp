/*
 * Owns descriptors and opens only regular files for reading, in two steps. The O_PATH descriptor
 * is checked with fstat before the file is reopened, and the reopened file must match it by device
 * and inode. IsReadFault separates device or system faults from absence, type and permission
 * errors. ErrorText turns an errno into text.
 */
#include "platform/files/linux/Descriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TDescriptor::~TDescriptor() {
    if (Fd >= 0) {
        // close may change errno, so it is saved and restored for a caller still reporting an
        // earlier error.
        int Saved = errno;
        ::close(Fd);
        errno = Saved;
    }
}

int TDescriptor::Release() {
    int Kept = Fd;
    Fd = -1;
    return Kept;
}

bool TDescriptor::Close() {
    int Result = ::close(Fd);
    // Fd becomes -1 even when close fails, so the destructor never closes it a second time.
    Fd = -1;
    return Result == 0;
}

int OpenRegularFile(const std::string& Path, struct stat* Found) {
    // Where closes the O_PATH descriptor on every return, the successful one included.
    TDescriptor Where(::open(Path.c_str(), O_PATH | O_CLOEXEC));
    struct stat St;
    if (Where.Get() < 0 || ::fstat(Where.Get(), &St) != 0)
        return -1;
    if (!S_ISREG(St.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    char Name[40];
    std::snprintf(Name, sizeof Name, "/proc/self/fd/%d", Where.Get());
    int Fd = ::open(Name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Without /proc the path is opened again and must name the same file.
    if (Fd < 0 && errno == ENOENT)
        Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (Fd < 0)
        return -1;
    TDescriptor Opened(Fd);
    struct stat Now;
    if (::fstat(Fd, &Now) != 0)
        return -1;
    // The inode check catches a fallback reopen of Path that found a different file, or one no
    // longer regular.
    if (Now.st_dev != St.st_dev || Now.st_ino != St.st_ino || !S_ISREG(Now.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    if (Found)
        *Found = Now;
    // Release keeps Opened from closing the descriptor that is returned.
    Opened.Release();
    return Fd;
}

bool IsReadFault(int Error) {
    switch (Error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case ELOOP:
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ENXIO:
        return false;
    default:
        return true;
    }
}

std::string ErrorText(int Error) {
    char Buffer[256];
    // The char* result is used directly because this strerror_r form may return a static string
    // instead of filling Buffer.
    return ::strerror_r(Error, Buffer, sizeof Buffer);
}
