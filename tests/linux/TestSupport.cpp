/*
 * Makes and removes a private temporary folder, reads and writes whole files as raw bytes, builds
 * registry file text, runs a function in a forked child with lowered ids, and sets or unsets
 * environment variables for a scope. TTempPrefix relies on member order: its TTempDir is built
 * before its TScopedEnv, so WINEPREFIX can name the folder, and is removed only after the variable
 * is put back.
 */
#include "tests/linux/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TTempDir::TTempDir() {
    // mkdtemp fills in the six X characters in place and makes the folder open only to its owner.
    std::string Template = (std::filesystem::temp_directory_path() / "flp-test-XXXXXX").string();
    if (!mkdtemp(Template.data()))
        throw std::runtime_error("mkdtemp failed");
    Path = Template;
}

TTempDir::~TTempDir() {
    // Errors land in Error instead of throwing, since a throw from a destructor ends the program;
    // links are skipped so chmod reaches nothing outside the folder.
    std::error_code Error;
    // Restore write bits that a test took away, so that removal works.
    for (auto It = std::filesystem::recursive_directory_iterator(Path, Error);
         It != std::filesystem::recursive_directory_iterator(); It.increment(Error))
        if (!It->is_symlink())
            chmod(It->path().c_str(), 0700);
    std::filesystem::remove_all(Path, Error);
}

std::vector<std::string> TTempDir::Entries() const {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Path))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Bytes;
    if (!Out)
        throw std::runtime_error("cannot write " + Path);
}

std::string ReadBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

std::string RegistryText(const std::string& Body, const std::string& Arch) {
    std::string Text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
    if (!Arch.empty())
        Text += "#arch=" + Arch + "\n\n";
    return Text + Body;
}

int AsUnprivilegedUser(const std::function<bool()>& Run) {
    pid_t Child = fork();
    if (Child == 0) {
        // setgid comes first because once setuid drops root the process may no longer change its
        // group; _exit keeps the child from running the parent's exit handlers.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        _exit(Run() ? 0 : 1);
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

TScopedEnv::TScopedEnv(const char* AName, const char* Value) : Name(AName) {
    // Old is copied because the pointer getenv returns may not outlive the setenv below.
    const char* Current = std::getenv(AName);
    Had = Current != nullptr;
    if (Had)
        Old = Current;
    if (Value)
        setenv(AName, Value, 1);
    else
        unsetenv(AName);
}

TScopedEnv::~TScopedEnv() {
    if (Had)
        setenv(Name.c_str(), Old.c_str(), 1);
    else
        unsetenv(Name.c_str());
}

TTempPrefix::TTempPrefix() : Env("WINEPREFIX", Dir.GetPath().string()) {
    std::filesystem::create_directories(Dir.GetPath() / "dosdevices");
    std::filesystem::create_directories(Dir.GetPath() / "drive_c");
    // The link target is relative, so c: reaches drive_c wherever the prefix folder sits.
    std::filesystem::create_directory_symlink("../drive_c", Dir.GetPath() / "dosdevices" / "c:");
}
