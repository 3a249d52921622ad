/*
 * Writes messages to standard error as one line each, prefixed by the program's name and a colon;
 * notes also start with "note: ".
 */
#include "platform/system/StandardError.h"

#include "platform/system/ProjectInfo.h"

#include <cstdio>

std::string ErrorLine(const std::string& Text) {
    return std::string(ProgramName) + ": " + Text + "\n";
}

void PrintError(const std::string& Text) {
    std::string Line = ErrorLine(Text);
    // Writes the built line in a single call.
    std::fwrite(Line.data(), 1, Line.size(), stderr);
}

void PrintNote(const std::string& Text) {
    PrintError("note: " + Text);
}
