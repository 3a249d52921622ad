// Sets the ANSI code page for the life of the object, and puts back the one
// in force before.
#pragma once

#include "platform/text/CodePage.h"

class TScopedCodePage {
public:
    explicit TScopedCodePage(int Page) : Old(AnsiCodePage()) { SetAnsiCodePage(Page); }
    ~TScopedCodePage() { SetAnsiCodePage(Old); }
    TScopedCodePage(const TScopedCodePage&) = delete;
    TScopedCodePage& operator=(const TScopedCodePage&) = delete;

private:
    int Old;
};
