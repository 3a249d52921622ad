/*
 * Turns a Windows error code into the system's text, which EOSError puts into its message for the
 * call that failed.
 */
#include "platform/system/win32/SystemError.h"

#include "platform/system/win32/Windows.h"

std::string SystemErrorText(DWORD Error) {
    char Buffer[512];
    DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, Error, 0, Buffer, sizeof Buffer, nullptr);
    std::string Text(Buffer, Length);
    // Strips the trailing CR, LF, spaces and periods, so "Access is denied.\r\n" becomes "Access
    // is denied".
    while (!Text.empty() &&
           (Text.back() == '\r' || Text.back() == '\n' || Text.back() == ' ' || Text.back() == '.'))
        Text.pop_back();
    // FormatMessageA returns 0 when it has no text, which leaves Text empty.
    if (Text.empty())
        return "error " + std::to_string(Error);
    return Text;
}

void RaiseLastOSError(const std::string& What) {
    throw EOSError(What, GetLastError());
}
