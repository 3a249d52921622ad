// Runs a fuzz target's entry function once on every file of the folders
// given, in name order: the seed corpus replayed in the normal test run.
// A trap in the target (abort, a fault) ends the run by its signal, which
// fails the test, after naming the file it came on; so does a folder that
// holds no file.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

// The file being run, named by the signal handler; set before each run and
// only read there.
std::string Current;

void NameCurrentFile(int Signal) {
    const char Prefix[] = "fuzz replay: trapped on ";
    (void)!write(STDERR_FILENO, Prefix, sizeof Prefix - 1);
    (void)!write(STDERR_FILENO, Current.data(), Current.size());
    (void)!write(STDERR_FILENO, "\n", 1);
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

} // namespace

int main(int Argc, char** Argv) {
    for (int Signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        std::signal(Signal, NameCurrentFile);
    std::vector<std::filesystem::path> Files;
    for (int I = 1; I < Argc; ++I) {
        std::error_code Error;
        for (const auto& Entry : std::filesystem::directory_iterator(Argv[I], Error))
            if (Entry.is_regular_file())
                Files.push_back(Entry.path());
        if (Error) {
            std::fprintf(stderr, "fuzz replay: %s: %s\n", Argv[I], Error.message().c_str());
            return 1;
        }
    }
    std::sort(Files.begin(), Files.end());
    if (Files.empty()) {
        std::fprintf(stderr, "fuzz replay: no input files\n");
        return 1;
    }
    for (const std::filesystem::path& File : Files) {
        Current = File.string();
        std::ifstream In(File, std::ios::binary);
        if (!In) {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", Current.c_str());
            return 1;
        }
        std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
    }
    std::printf("fuzz replay: %zu inputs\n", Files.size());
    return 0;
}
