/*
 * Reads a regular file whole into a string, but never more than a caller's bound. It returns
 * nothing, without a note, when the file cannot be opened as a regular file. For a file that is
 * too large or cannot be read, the Note lambda prints one line to standard error. Size is checked
 * twice, once by fstat before reading and once by reading one byte past the bound.
 */
#include "platform/wine/linux/SmallFile.h"

#include "platform/files/linux/Descriptor.h"
#include "platform/system/StandardError.h"
#include "platform/text/Quoting.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> ReadSmallFile(const std::string& Path, size_t Bound) {
    TDescriptor Fd(OpenRegularFile(Path));
    // A negative descriptor gives nothing without a note.
    if (Fd.Get() < 0)
        return std::nullopt;
    // Prints and yields nothing, so each refusal is a single return.
    auto Note = [&](const std::string& Why) -> std::optional<std::string> {
        PrintNote("passed over " + ShownName(Path) + ": " + Why + ".");
        return std::nullopt;
    };
    const std::string TooLarge =
        "it holds more than " + std::to_string(Bound) + " bytes, more than such a file ever does";
    struct stat St;
    if (::fstat(Fd.Get(), &St) != 0)
        return Note("it cannot be read");
    // With Bound 4096 and st_size 5000, the file is refused before any read.
    if (static_cast<unsigned long long>(St.st_size) > Bound)
        return Note(TooLarge);
    // One byte more than the bound tells a file that grew since fstat.
    std::string Bytes(Bound + 1, '\0');
    size_t Filled = 0;
    // Reads until the buffer is full or end of file; EINTR retries the same read.
    while (Filled < Bytes.size()) {
        ssize_t N = ::read(Fd.Get(), Bytes.data() + Filled, Bytes.size() - Filled);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return Note("it cannot be read");
        if (N == 0)
            break;
        Filled += static_cast<size_t>(N);
    }
    // Filled can reach Bound + 1 only when the file grew past the bound after fstat.
    if (Filled > Bound)
        return Note(TooLarge);
    Bytes.resize(Filled);
    return Bytes;
}
