// The operations that the benchmarks time, and the plain work each is set
// against.
#include "Operations.h"

#include "IniFiles.h"
#include "Registry.h"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The protocol under [Freshlane], or "ftp" when the key is absent.
std::string ReadProtocol(const std::string& Path) {
    TIniFile Ini(Path);
    return Ini.ReadString("Freshlane", "Protocol", "ftp");
}

void WriteProtocol(const std::string& Path, const std::string& Value) {
    TIniFile Ini(Path);
    Ini.WriteString("Freshlane", "Protocol", Value);
}

// All four steps go through one TIniFile opened on Path.
void SwitchBothWays(const std::string& Path) {
    TIniFile Ini(Path);
    Ini.WriteString("Freshlane", "Protocol", "http");
    Ini.WriteString("Freshlane", "InitDir", "korvane/oBRX");
    Ini.DeleteKey("Freshlane", "Protocol");
    Ini.DeleteKey("Freshlane", "InitDir");
}

// Each step is one crudini command through the shell, the path in single quotes so that spaces in
// it stay one argument; a non-zero exit status throws.
void CrudiniSwitchBothWays(const std::string& Path) {
    std::string Quoted = "'" + Path + "'";
    for (const std::string& Args :
         {"--set " + Quoted + " Freshlane Protocol http",
          "--set " + Quoted + " Freshlane InitDir korvane/oBRX",
          "--del " + Quoted + " Freshlane Protocol", "--del " + Quoted + " Freshlane InitDir"})
        if (std::system(("crudini " + Args).c_str()) != 0)
            throw std::runtime_error("crudini failed");
}

// Throws when the host key cannot be opened for reading.
std::string LookUpServerPath() {
    TRegistry Registry(KEY_READ);
    if (!Registry.OpenKey("\\Software\\Korvane\\OBRX4", false))
        throw std::runtime_error("host key not found");
    return Registry.ReadString("ServerPath");
}

std::vector<char> PlainRead(const std::string& Path) {
    int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat St;
    if (Fd < 0 || fstat(Fd, &St) != 0)
        throw std::runtime_error("cannot read " + Path);
    // The buffer is sized from fstat; reading stops when it is full, at end of file or on an
    // error.
    std::vector<char> Bytes(static_cast<size_t>(St.st_size));
    size_t Have = 0;
    while (Have < Bytes.size()) {
        ssize_t N = read(Fd, Bytes.data() + Have, Bytes.size() - Have);
        if (N <= 0)
            break;
        Have += static_cast<size_t>(N);
    }
    close(Fd);
    return Bytes;
}

// The copy is written to Path.copy and synced before the rename puts it in place.
void PlainReplace(const std::string& Path) {
    std::vector<char> Bytes = PlainRead(Path);
    std::string Temp = Path + ".copy";
    int Fd = open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t Done = 0;
    while (Done < Bytes.size()) {
        ssize_t N = write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (N <= 0)
            throw std::runtime_error("cannot write " + Temp);
        Done += static_cast<size_t>(N);
    }
    fsync(Fd);
    close(Fd);
    rename(Temp.c_str(), Path.c_str());
    // The folder is synced after the rename so that the new name is on disk too; it is the text
    // before the last slash, so Path must hold one.
    std::string Folder = Path.substr(0, Path.rfind('/'));
    int Dir = open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
    fsync(Dir);
    close(Dir);
}
