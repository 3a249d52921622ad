// Talking to the oracle program (ProfileOracle.c) under wine: its fields in
// hex, and a batch of operations run in one start of the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Bytes as lower-case hex digits, and back ("." is no bytes).
std::string Hex(std::string_view Bytes);
std::string FromHex(std::string_view Text);
// Hex, or "-" for a null pointer.
std::string HexOrNull(const char* Text);
// Bytes as a report shows them: printable ASCII as it is, every other byte
// (and the backslash) as \xHH; longer than Most bytes, cut to half of it
// with the length said.
std::string Shown(std::string_view Bytes, size_t Most);

// Writes Ops one a line to Folder/Name (Folder is WindowsFolder inside the
// prefix), runs the oracle ($FLP_WINE_ORACLE) on it once, and returns its
// answer lines; none when wine could not be started.
std::vector<std::string> RunOracle(const std::string& Folder, const std::string& WindowsFolder,
                                   const std::string& Name, const std::vector<std::string>& Ops);
