// Open files that close themselves, and regular files opened for reading.
#pragma once

#include <string>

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

private:
    int Fd;
};

// Opens the file at Path for reading, following links, without blocking on a
// FIFO in its place; -1 when it is absent or is not a regular file.
int OpenRegularFile(const std::string& Path);
