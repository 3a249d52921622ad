// Names shown to a person: a name that could move the cursor, colour the
// terminal or forge a line is shown quoted, the way coreutils' ls quotes it.
#pragma once

#include <string>
#include <string_view>

// True when Bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view Bytes);

// Bytes as they are when they are valid UTF-8 without a control character
// (C0, DEL or C1); otherwise quoted as a shell reads them back, as
// `ls --quoting-style=shell-escape` does: the safe runs in single quotes, each
// other byte in $'...' ("\n", "\t", "\033", "\351"). A single quote inside a
// quoted name is written '\''. Never raises.
std::string QuotedName(std::string_view Bytes);

// What a message quotes of the user's input or of a name the system gave: at
// most ShownNameBytes of Bytes, as QuotedName shows them. A longer name (a
// pasted file, a runaway variable) is shown by its start and its end, which
// tell a path apart, around "[...N bytes...]" in place of the N bytes left
// out, each part cut between characters. Output that scripts read, and the
// JSON, give a name whole. Never raises.
constexpr size_t ShownNameBytes = 512;
std::string ShownName(std::string_view Bytes);
