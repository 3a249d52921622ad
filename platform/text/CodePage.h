// The ANSI code page and the conversions at the platform's boundaries.
//
// The program's own text is 8-bit ANSI. The ANSI code page is the one Wine
// would give the user's locale (LC_ALL, then LC_CTYPE, then LANG): 1251 for
// Russian, 932 Japanese, 936 Simplified Chinese, 949 Korean, 950 Traditional
// Chinese, 1250 Central European and so on, 1252 otherwise. Conversions never
// fail: a character without a form in the target becomes its best-fit form
// where Wine has one (BestFit.h), otherwise '?' (each unit of a surrogate
// pair one '?', as Wine writes it). On a
// single-byte page an ANSI byte without a Unicode mapping keeps its value as a
// code point (which converts back to the byte); on a double-byte page it reads
// as '?', and so does a lead byte with the byte after it when the two make no
// character.
#pragma once

#include <string>
#include <string_view>

// The ANSI code page number, decided once from the environment.
int AnsiCodePage();
// Overrides the code page (tests, and the choice made from the environment).
void SetAnsiCodePage(int CodePage);
// The ANSI code page for a POSIX locale name such as "ru_RU.UTF-8".
int AnsiCodePageForLocale(std::string_view Locale);

std::u16string AnsiToUtf16(std::string_view Text);
std::string Utf16ToAnsi(std::u16string_view Text);
std::string AnsiToUtf8(std::string_view Text);
std::string Utf8ToAnsi(std::string_view Text);
// How UTF-8 that is not well formed converts, as Wine reads it: a byte that
// starts no character, a character cut short (with the bytes it has), and the
// first two bytes of a form that names no character are each one U+FFFD (as
// Wine's profile functions read them), or dropped, with surrogates encoded in
// UTF-8 taken as units (as Wine's registry reads them).
enum class TMalformed { Replaced, Dropped };
// UTF-8 to UTF-16.
std::u16string Utf8ToUtf16(std::string_view Text, TMalformed Malformed = TMalformed::Replaced);
std::string Utf16ToUtf8(std::u16string_view Text);

// True for the double-byte code pages (932, 936, 949, 950).
bool IsDoubleBytePage(int CodePage);
// True when a byte starts a two-byte character in the given code page.
bool IsDbcsLeadByte(int CodePage, unsigned char Byte);

// Case-insensitive equality as Windows compares names: the decoded UTF-16
// units are compared one by one in upper case (the C library's towupper in
// C.UTF-8; surrogates, and letters whose upper case lies outside the Basic
// Multilingual Plane, as they are); texts of different lengths in units never
// match.
bool SameTextUtf16(std::u16string_view A, std::u16string_view B);
bool SameTextUtf8(std::string_view A, std::string_view B);
