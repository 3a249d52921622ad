#include "platform/wine/linux/WineServer.h"

#include "platform/wine/linux/SmallFile.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool LockHeld(const std::string& File) {
    int Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (Fd < 0)
        return false;
    struct flock Lock {};
    Lock.l_type = F_WRLCK;
    Lock.l_whence = SEEK_SET;
    bool Held = ::fcntl(Fd, F_GETLK, &Lock) == 0 && Lock.l_type != F_UNLCK;
    ::close(Fd);
    return Held;
}

// As wineserver requires of its folders: a real folder, not a link, that Uid
// owns and that nobody else may enter, list or change.
bool PrivateFolder(const std::string& Folder, uid_t Uid) {
    struct stat St;
    return ::lstat(Folder.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == Uid &&
           (St.st_mode & 077) == 0;
}

// The one line of Prefix/wineserver, when it names a plain folder name.
std::string NamedFolder(const std::string& Prefix) {
    std::optional<std::string> File = ReadSmallFile(Prefix + "/wineserver", ServerNameBytes);
    if (!File)
        return std::string();
    std::string Name = std::move(*File);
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
    std::snprintf(Server, sizeof Server, "/server-%llx-%llx",
                  static_cast<unsigned long long>(St.st_dev),
                  static_cast<unsigned long long>(St.st_ino));
    std::vector<std::string> Folders = {TempRoot + "/.wine-" + std::to_string(::getuid()) + Server};
    if (std::string Name = NamedFolder(Prefix); !Name.empty())
        Folders.push_back(TempRoot + "/" + Name + Server);
    return Folders;
}

bool WineServerRunning(const std::string& Prefix, const std::string& TempRoot) {
    uid_t Uid = ::getuid();
    for (const std::string& Folder : WineServerFolders(Prefix, TempRoot)) {
        // The server folder and the one that holds it (.wine-UID, or the one
        // the prefix names); a folder that another user could have made or
        // changed says nothing of a server of this user.
        std::string Parent = Folder.substr(0, Folder.rfind('/'));
        if (PrivateFolder(Parent, Uid) && PrivateFolder(Folder, Uid) && LockHeld(Folder + "/lock"))
            return true;
    }
    return false;
}
