// Wine's best-fit forms: how Wine's ANSI functions write, in a code page, a
// UTF-16 unit that the page has no exact form for (U+0100 as "A" in 1252), and
// the few units whose form in Wine's tables differs from the C library's. They
// come before the code page's own mapping. The table is generated from Wine's
// own answers by tests/linux/wine, which also checks every conversion of every
// page against Wine.
#pragma once

#include <span>

struct TBestFit {
    char16_t Unit;
    // One or two bytes and a NUL, held in place: a table of pointers would
    // be relocated, page by page, at every start of the program.
    char Bytes[3];
};

// The forms of CodePage, sorted by unit; empty for a page the layer lacks.
std::span<const TBestFit> BestFitForms(int CodePage);
// The form of Unit in CodePage, or null when it has none.
const char* BestFitForm(int CodePage, char16_t Unit);
