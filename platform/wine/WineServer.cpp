/*
 * Tells whether a wineserver is running for a prefix by probing lock files. WineServerFolders
 * derives the server folder name from the prefix's device and inode and puts it under TempRoot,
 * first in the real user's .wine-UID folder and then in the folder that Prefix/wineserver names,
 * if any. WineServerRunning asks LockHeld about each folder's lock file.
 */
#include "platform/wine/WineServer.h"

#include "platform/files/WholeFile.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool LockHeld(const std::string& File) {
    // O_NOFOLLOW makes a lock file that is a link fail to open, so it counts as no lock;
    // O_NONBLOCK keeps open from waiting on a FIFO.
    int Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (Fd < 0)
        return false;
    // Value-initialised l_start and l_len of 0 cover the whole file; F_GETLK replaces l_type with
    // a conflicting lock's type, or F_UNLCK when none would block a write lock.
    struct flock Lock {};
    Lock.l_type = F_WRLCK;
    Lock.l_whence = SEEK_SET;
    bool Held = ::fcntl(Fd, F_GETLK, &Lock) == 0 && Lock.l_type != F_UNLCK;
    ::close(Fd);
    return Held;
}

// The one line of Prefix/wineserver, when it names a plain folder name.
std::string NamedFolder(const std::string& Prefix) {
    // Any read status other than Read gives no name.
    TFileRead File = ReadWholeFile(Prefix + "/wineserver");
    if (File.Status != TReadStatus::Read)
        return std::string();
    std::string Name(File.Bytes.View());
    // Strips line ends, so "srv\r\n" becomes "srv"; rejecting '/', "." and ".." keeps the name a
    // single entry directly under TempRoot.
    while (!Name.empty() && (Name.back() == '\n' || Name.back() == '\r'))
        Name.pop_back();
    if (Name.empty() || Name == "." || Name == ".." || Name.find('/') != std::string::npos)
        return std::string();
    return Name;
}

} // namespace

std::vector<std::string> WineServerFolders(const std::string& Prefix, const std::string& TempRoot) {
    struct stat St;
    if (::stat(Prefix.c_str(), &St) != 0)
        return {};
    char Server[64];
    // Both numbers are in hex, e.g. dev 0x803 and inode 0x1a2b give "/server-803-1a2b"; 64 bytes
    // holds two 16-digit numbers plus the text.
    std::snprintf(Server, sizeof Server, "/server-%llx-%llx",
                  static_cast<unsigned long long>(St.st_dev),
                  static_cast<unsigned long long>(St.st_ino));
    std::vector<std::string> Folders = {TempRoot + "/.wine-" + std::to_string(::getuid()) + Server};
    if (std::string Name = NamedFolder(Prefix); !Name.empty())
        Folders.push_back(TempRoot + "/" + Name + Server);
    return Folders;
}

bool WineServerRunning(const std::string& Prefix, const std::string& TempRoot) {
    for (const std::string& Folder : WineServerFolders(Prefix, TempRoot))
        if (LockHeld(Folder + "/lock"))
            return true;
    return false;
}
