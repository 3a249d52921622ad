// The least a Windows program can do for what flprotocol-cli.exe --status and
// --set do, for the benchmark to set it against: one GetPrivateProfileStringA
// of the file named, and for "set" the two WritePrivateProfileStringA calls.
//   bare_profile.exe status|set FILE
#include "platform/system/win32/Windows.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    char Value[2048];
    DWORD Length =
        GetPrivateProfileStringA("Freshlane", "Protocol", "ftp", Value, sizeof Value, argv[2]);
    if (std::strcmp(argv[1], "set") == 0) {
        bool Http = !(Length == 4 && std::strcmp(Value, "http") == 0);
        if (!WritePrivateProfileStringA("Freshlane", "Protocol", Http ? "http" : nullptr,
                                        argv[2]) ||
            !WritePrivateProfileStringA("Freshlane", "InitDir", Http ? "korvane/oBRX" : nullptr,
                                        argv[2]))
            return 1;
    }
    std::printf("%s\n", Value);
    return 0;
}
