/*
 * Converts between the program's ANSI strings and QString by way of UTF-16.
 */
#include "platform/desktop/qt/AnsiText.h"

#include "platform/text/CodePage.h"

QString ToQString(std::string_view Ansi) {
    return QString::fromStdU16String(AnsiToUtf16(Ansi));
}

std::string FromQString(const QString& Text) {
    return Utf16ToAnsi(Text.toStdU16String());
}
