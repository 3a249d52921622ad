// Open files that close themselves, and regular files opened for reading.
#pragma once

#include <string>
#include <sys/stat.h>

// Closes the descriptor on every way out, keeping errno as it was.
class TDescriptor {
public:
    explicit TDescriptor(int AFd) : Fd(AFd) {}
    ~TDescriptor();
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return Fd; }
    // Closes now and reports the result, which for a written file matters.
    bool Close();
    // Hands the descriptor over to the caller, who closes it.
    int Release();

private:
    int Fd;
};

// Opens the file at Path for reading, following links, only when it is a
// regular file: what the path names is looked at first through a descriptor
// that reads nothing (O_PATH), so a device, FIFO or socket in the file's
// place is never opened, and the file is then opened through that very
// descriptor, so nothing swapped in between is. Never a controlling terminal.
// Returns the descriptor and, in Found, what fstat says of the file; -1 with
// errno set otherwise: ENOENT or ENOTDIR when it is absent, EINVAL when it is
// not a regular file, or the system's reason.
int OpenRegularFile(const std::string& Path, struct stat* Found = nullptr);

// True when Error, from opening or reading a file, is a fault of the device
// or the system (EIO and the like) rather than the file's absence, its type
// or its permissions: such a file is neither absent nor empty.
bool IsReadFault(int Error);

// The text of Error, as strerror gives it.
std::string ErrorText(int Error);
