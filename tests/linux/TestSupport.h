// Helpers shared by the tests: a temporary folder that cleans up after
// itself, whole-file reads and writes, registry file text, a run as an
// unprivileged user, a Wine prefix, and a skip that CI takes for a failure.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& GetPath() const { return Path; }
    std::string File(const std::string& Name) const { return (Path / Name).string(); }
    // Every entry's name, sorted.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path Path;
};

void WriteBytes(const std::string& Path, const std::string& Bytes);
std::string ReadBytes(const std::string& Path);

// The text of a Wine registry file: the header Wine writes, the "#arch=" line
// when Arch ("win32", "win64") is given, then Body.
std::string RegistryText(const std::string& Body, const std::string& Arch = "");

// Runs Run in a child process as an unprivileged user (uid and gid 65534
// when the test runs as root, since root passes every permission check). The
// child's exit code: 0 when Run returned true, 1 when false, 3 when no
// unprivileged user could be had, -1 when it did not exit.
int AsUnprivilegedUser(const std::function<bool()>& Run);

// Sets an environment variable (unsets it for a null Value) for the life of
// the object.
class TScopedEnv {
public:
    TScopedEnv(const char* AName, const std::string& Value) : TScopedEnv(AName, Value.c_str()) {}
    TScopedEnv(const char* AName, const char* Value);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string Name;
    bool Had;
    std::string Old;
};

// A Wine prefix in a temporary folder: drive C is drive_c, and the registry
// file is written by the test.
class TTempPrefix {
public:
    TTempPrefix();
    std::string DriveC() const { return Dir.File("drive_c"); }
    std::string SystemReg() const { return Dir.File("system.reg"); }
    const TTempDir& GetDir() const { return Dir; }

private:
    TTempDir Dir;
    TScopedEnv Env;
};

// Ends the test when a tool it needs is missing: skipped with Message, but
// failed when CI is set, since CI installs every tool the suite needs and a
// skip there would pass unseen.
#define SKIP_OUTSIDE_CI(Message)                                                                   \
    do {                                                                                           \
        if (std::getenv("CI"))                                                                     \
            GTEST_FAIL() << Message;                                                               \
        GTEST_SKIP() << Message;                                                                   \
    } while (false)

// Ends the test when the folder of real sample files is missing. The folder
// is not part of the project and no package installs it: a checkout may sit
// anywhere, with or without it. Skipped with Message, but failed when
// FLPROTOCOL_SAMPLES_DIR in the environment asks for the samples (scripts/test
// and CI set it wherever the folder is there), since a skip would then pass
// unseen.
#define SKIP_UNLESS_SAMPLES_ASKED(Message)                                                         \
    do {                                                                                           \
        if (std::getenv("FLPROTOCOL_SAMPLES_DIR"))                                                 \
            GTEST_FAIL() << Message;                                                               \
        GTEST_SKIP() << Message;                                                                   \
    } while (false)
