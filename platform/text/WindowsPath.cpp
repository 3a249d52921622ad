/*
 * Classifies Windows paths by their leading bytes alone, with '\\' and '/' treated alike.
 */
#include "platform/text/WindowsPath.h"

#include "platform/text/TextRules.h"

bool IsWindowsSeparator(char C) {
    return C == '\\' || C == '/';
}

size_t DevicePrefixLength(std::string_view Path) {
    if (Path.size() >= 4 && IsWindowsSeparator(Path[0]) && IsWindowsSeparator(Path[1]) &&
        (Path[2] == '?' || Path[2] == '.') && IsWindowsSeparator(Path[3]))
        return 4;
    return 0;
}

bool IsAbsoluteWindowsPath(std::string_view AnsiPath) {
    std::string_view Rest = AnsiPath.substr(DevicePrefixLength(AnsiPath));
    // A drive form, after any device prefix: "C:\x", "\\?\C:/x".
    if (Rest.size() >= 3 && IsAsciiLetter(Rest[0]) && Rest[1] == ':' && IsWindowsSeparator(Rest[2]))
        return true;
    // "\\server\share": a server's name and something after it.
    return Rest.size() == AnsiPath.size() && AnsiPath.size() > 2 &&
           IsWindowsSeparator(AnsiPath[0]) && IsWindowsSeparator(AnsiPath[1]) &&
           !IsWindowsSeparator(AnsiPath[2]);
}
