/*
 * Builds benchmark inputs in memory: a CRLF configuration text and a win64 Wine registry text,
 * each grown from a fixed header until it is close to Size bytes. The entry the benchmarks look up
 * is appended last, so a reader must scan everything before it.
 */
#include "bench/linux/Generate.h"

#include <cstdio>

std::string GenerateHostFile(size_t Size) {
    std::string Text = "[System]\r\nCD_Version=5\r\n\r\n";
    char Line[160];
    // The 200-byte margin is checked before each section and each key, so growth stops near Size,
    // not exactly at it. If Size is at most the header plus 200, no module section is written at
    // all.
    for (int Section = 0; Text.size() + 200 < Size; ++Section) {
        std::snprintf(Line, sizeof Line, "[Module%06d]\r\n", Section);
        Text += Line;
        for (int Key = 0; Key < 12 && Text.size() + 200 < Size; ++Key) {
            std::snprintf(Line, sizeof Line,
                          "Setting%02d=value %d of module %d ; kept as written\r\n", Key,
                          Key * 7 + Section, Section);
            Text += Line;
        }
        Text += "\r\n";
    }
    Text += "[Freshlane]\r\nServer=upgrade.halvora.example\r\nProtocol=ftp\r\n";
    return Text;
}

std::string GenerateSystemReg(size_t Size) {
    std::string Text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                       "#arch=win64\n\n";
    char Line[256];
    // Each record is roughly 200 bytes. The 400-byte margin leaves room for the last record and
    // the host key that follows it.
    for (int Key = 0; Text.size() + 400 < Size; ++Key) {
        std::snprintf(Line, sizeof Line,
                      "[Software\\\\Classes\\\\CLSID\\\\{%08X-1234-5678-9ABC-DEF012345678}] "
                      "1660365260\n#time=1d8af3a2b4c5d6e\n@=\"Component %d\"\n"
                      "\"ThreadingModel\"=\"Both\"\n\"Flags\"=dword:%08x\n\n",
                      Key, Key, Key);
        Text += Line;
    }
    Text += "[Software\\\\Wow6432Node\\\\Korvane\\\\OBRX4] 1660365260\n#time=1d8af3a2b4c5d6e\n"
            "\"ServerPath\"=\"C:\\\\Program Files\\\\Halvora\"\n";
    return Text;
}
