// Writes the generated inputs for the whole-process runs:
//   generate_bench_files host SIZE FILE | systemreg SIZE FILE [nohost]
#include "bench/linux/Generate.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: generate_bench_files host|systemreg SIZE FILE [nohost]\n");
        return 2;
    }
    std::string Kind = argv[1];
    size_t Size = std::strtoull(argv[2], nullptr, 10);
    std::string Text = Kind == "host" ? GenerateHostFile(Size) : GenerateSystemReg(Size);
    if (Kind != "host" && argc > 4)
        Text = Text.substr(0, Text.rfind("[Software\\\\Wow6432Node\\\\Korvane"));
    std::ofstream(argv[3], std::ios::binary) << Text;
    return 0;
}
