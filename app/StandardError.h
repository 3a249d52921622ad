// The lines the program writes on standard error: each starts with the
// program's name and ": ".
#pragma once

#include <string>

// ProgramName, ": ", Text (UTF-8) and a line break.
std::string ErrorLine(const std::string& Text);

// Writes ErrorLine(Text) to standard error as it is (the Linux programs).
void PrintError(const std::string& Text);
