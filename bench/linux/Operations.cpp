// The operations that the benchmarks time, and the plain work each is set
// against.
#include "bench/linux/Operations.h"

#include "host/HostProduct.h"
#include "platform/profile/IniFiles.h"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

void WriteProtocol(const std::string& Path, const std::string& Value) {
    TIniFile Ini(Path);
    Ini.WriteString("Freshlane", "Protocol", Value);
}

void SwitchBothWays(const std::string& Path) {
    StoreProtocol(Path, "http");
    StoreProtocol(Path, "ftp");
}

void SwitchOnce(const std::string& Path) {
    // The stored protocol is read fresh on each call and the other one is written, so repeated
    // calls alternate. Any shown value other than "ftp" leads to "ftp" being stored.
    StoreProtocol(Path, ProtocolShown(ReadStoredProtocol(Path)) == "ftp" ? "http" : "ftp");
}

void CrudiniSwitchBothWays(const std::string& Path) {
    std::string Quoted = "'" + Path + "'";
    // Runs four separate crudini processes: it sets Protocol and InitDir, then deletes both. A
    // nonzero status from any of them throws before the rest run.
    for (const std::string& Args :
         {"--set " + Quoted + " Freshlane Protocol http",
          "--set " + Quoted + " Freshlane InitDir korvane/oBRX",
          "--del " + Quoted + " Freshlane Protocol", "--del " + Quoted + " Freshlane InitDir"})
        if (std::system(("crudini " + Args).c_str()) != 0)
            throw std::runtime_error("crudini failed");
}

std::string LookUpServerPath() {
    // The host check comes first, so HostServerPath is read only once the host has been found;
    // otherwise the call throws.
    if (!HostInstalled())
        throw std::runtime_error("host not found");
    return HostServerPath;
}

size_t StreamRead(const std::string& Path) {
    // The buffer is built once and filled with ones, so its pages are allocated and touched before
    // the first read.
    static std::vector<char> Buffer(1 << 20, 1);
    int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        throw std::runtime_error("cannot read " + Path);
    size_t Total = 0;
    for (;;) {
        ssize_t N = read(Fd, Buffer.data(), Buffer.size());
        if (N <= 0)
            break;
        Total += static_cast<size_t>(N);
    }
    close(Fd);
    return Total;
}

void SyncedCopy(const std::string& Path) {
    int In = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat St;
    if (In < 0 || fstat(In, &St) != 0)
        throw std::runtime_error("cannot read " + Path);
    std::string Temp = Path + ".copy";
    int Out = open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    off_t Left = St.st_size;
    // copy_file_range may copy fewer bytes than asked, so the loop repeats until the size taken by
    // fstat is copied. A result of 0 or -1 throws.
    while (Left > 0) {
        ssize_t N = copy_file_range(In, nullptr, Out, nullptr, static_cast<size_t>(Left), 0);
        if (N <= 0)
            throw std::runtime_error("cannot copy to " + Temp);
        Left -= N;
    }
    close(In);
    // The copy is synced before the rename, and the folder after it, so that both the new bytes
    // and the new name reach the disk.
    fsync(Out);
    close(Out);
    rename(Temp.c_str(), Path.c_str());
    std::string Folder = Path.substr(0, Path.rfind('/'));
    int Dir = open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
    fsync(Dir);
    close(Dir);
}
