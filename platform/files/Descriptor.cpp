/*
 * Closes descriptors without disturbing errno and opens regular files only.
 */
#include "platform/files/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TDescriptor::~TDescriptor() {
    if (Fd >= 0) {
        int Saved = errno;
        ::close(Fd);
        errno = Saved;
    }
}

bool TDescriptor::Close() {
    int Result = ::close(Fd);
    // Forgotten even when close fails, so the destructor never closes it again.
    Fd = -1;
    return Result == 0;
}

int OpenRegularFile(const std::string& Path) {
    // O_NONBLOCK keeps open from waiting for a FIFO's writer; anything not regular is closed and
    // refused.
    int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat St;
    if (Fd >= 0 && (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode))) {
        ::close(Fd);
        return -1;
    }
    return Fd;
}
