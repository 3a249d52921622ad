// The ANSI code page on Windows: the system's, and its own conversions, which
// give each character without a form in the page its best-fit form or '?'.
#include "platform/text/CodePage.h"

#include "platform/system/win32/Windows.h"
#include "platform/text/TextRules.h"

#include <string>

int AnsiCodePage() {
    return static_cast<int>(GetACP());
}

std::u16string AnsiToUtf16(std::string_view Text) {
    if (IsAscii(Text))
        return std::u16string(Text.begin(), Text.end());
    int Size = static_cast<int>(Text.size());
    int Units = MultiByteToWideChar(CP_ACP, 0, Text.data(), Size, nullptr, 0);
    std::wstring Wide(static_cast<size_t>(Units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, Text.data(), Size, Wide.data(), Units);
    return std::u16string(Wide.begin(), Wide.end());
}

std::string Utf16ToAnsi(std::u16string_view Text) {
    std::wstring Wide(Text.begin(), Text.end());
    int Size = static_cast<int>(Wide.size());
    int Bytes = WideCharToMultiByte(CP_ACP, 0, Wide.data(), Size, nullptr, 0, nullptr, nullptr);
    std::string Out(static_cast<size_t>(Bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, Wide.data(), Size, Out.data(), Bytes, nullptr, nullptr);
    return Out;
}

bool SameTextUtf16(std::u16string_view A, std::u16string_view B) {
    if (A.size() != B.size())
        return false;
    std::wstring WideA(A.begin(), A.end());
    std::wstring WideB(B.begin(), B.end());
    return CompareStringOrdinal(WideA.data(), static_cast<int>(WideA.size()), WideB.data(),
                                static_cast<int>(WideB.size()), TRUE) == CSTR_EQUAL;
}
