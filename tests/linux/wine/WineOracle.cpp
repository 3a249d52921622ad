/*
 * Turns bytes into hex and back, and renders bytes for readable reports. RunOracle writes a batch
 * of operations to a script file and runs the oracle under wine on that file once. It then splits
 * the oracle's standard output into lines, which the caller reads as answers.
 */
#include "tests/linux/wine/WineOracle.h"

#include "tests/linux/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

std::string Hex(std::string_view Bytes) {
    static const char Digits[] = "0123456789abcdef";
    std::string Out;
    for (unsigned char C : Bytes) {
        Out += Digits[C >> 4];
        Out += Digits[C & 15];
    }
    return Out;
}

std::string FromHex(std::string_view Text) {
    std::string Out;
    if (Text == ".")
        return Out;
    // Digits are taken in pairs, so an odd trailing digit is ignored: "4a7" gives the single byte
    // 0x4A.
    for (size_t I = 0; I + 1 < Text.size(); I += 2)
        Out += static_cast<char>(std::stoi(std::string(Text.substr(I, 2)), nullptr, 16));
    return Out;
}

std::string HexOrNull(const char* Text) {
    return Text ? Hex(Text) : "-";
}

std::string Shown(std::string_view Bytes, size_t Most) {
    if (Bytes.size() > Most)
        return Shown(Bytes.substr(0, Most / 2), Most) + "...(" + std::to_string(Bytes.size()) +
               " bytes)";
    std::string Out;
    for (unsigned char C : Bytes) {
        if (C >= 0x20 && C < 0x7F && C != '\\') {
            Out += static_cast<char>(C);
        } else {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\x%02X", C);
            Out += Escape;
        }
    }
    return Out;
}

std::vector<std::string> RunOracle(const std::string& Folder, const std::string& WindowsFolder,
                                   const std::string& Name, const std::vector<std::string>& Ops) {
    std::ostringstream Script;
    for (const std::string& Op : Ops)
        Script << Op << "\n";
    WriteBytes(Folder + "/" + Name, Script.str());
    // Wine's standard error is discarded, so only the oracle's own output comes through the pipe.
    // The script is named by its Windows path after '@'.
    std::string Command = std::string("wine '") + std::getenv("FLP_WINE_ORACLE") + "' '@" +
                          WindowsFolder + "\\" + Name + "' 2>/dev/null";
    std::vector<std::string> Lines;
    FILE* Pipe = popen(Command.c_str(), "r");
    if (!Pipe)
        return Lines;
    std::string Line;
    // Carriage returns are dropped so that CRLF output compares as plain lines. Text after the
    // last newline is never added to Lines.
    for (int C; (C = std::fgetc(Pipe)) != EOF;) {
        if (C == '\n') {
            Lines.push_back(Line);
            Line.clear();
        } else if (C != '\r') {
            Line += static_cast<char>(C);
        }
    }
    pclose(Pipe);
    return Lines;
}
