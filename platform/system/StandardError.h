// The lines the programs write on standard error, whichever layer has
// something to say: each starts with the program's name and ": ", so that a
// reader of a script's log can tell whose line it is.
#pragma once

#include <string>

// ProgramName, ": ", Text (UTF-8) and a line break.
std::string ErrorLine(const std::string& Text);

// Writes ErrorLine(Text) to standard error as it is (the Linux programs).
void PrintError(const std::string& Text);

// Writes ErrorLine("note: " + Text): something passed over on the way that
// does not stop the run.
void PrintNote(const std::string& Text);
