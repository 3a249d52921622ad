/*
 * Gives the ANSI code page on Linux. The page is decided once from the locale variables and held
 * with its byte table in a mutex-guarded state. Single-byte pages convert through that table,
 * filled by asking iconv about each of the 256 bytes; double-byte pages go through iconv one
 * character at a time. Conversions to ANSI consult Wine's best-fit forms before the page's own
 * mapping. SetAnsiCodePage replaces the page and drops the table, so the next conversion builds it
 * again.
 */
#include "platform/text/CodePage.h"

#include "platform/text/linux/BestFit.h"

#include "platform/text/TextRules.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cwctype>
#include <iconv.h>
#include <locale.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct TLanguagePage {
    std::string_view Language;
    int CodePage;
};

// Looked up by the language before '_', '.' or '@'; Chinese and Serbian in Latin script are
// settled in code before this table.
constexpr TLanguagePage LanguagePages[] = {
    {"cs", 1250}, {"hu", 1250}, {"pl", 1250}, {"ro", 1250}, {"hr", 1250}, {"sk", 1250},
    {"sl", 1250}, {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251},
    {"bg", 1251}, {"mk", 1251}, {"sr", 1251}, {"kk", 1251}, {"ky", 1251}, {"tt", 1251},
    {"mn", 1251}, {"ba", 1251}, {"tg", 1251}, {"el", 1253}, {"tr", 1254}, {"az", 1254},
    {"uz", 1254}, {"he", 1255}, {"yi", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256},
    {"ps", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258}, {"th", 874},
    {"ja", 932},  {"ko", 949},  {"zh", 936},
};

// A single-byte code page, held as tables in both directions.
struct TByteTable {
    std::array<char16_t, 256> ToUnicode{};
    // Indexed by any BMP unit; Mapped tells a real entry from an unset one, since byte 0 is itself
    // a valid answer.
    std::vector<unsigned char> FromUnicode = std::vector<unsigned char>(0x10000, 0);
    std::vector<bool> Mapped = std::vector<bool>(0x10000, false);
};

class TIconv {
public:
    // iconv_open gives (iconv_t)-1 on failure, which Valid tests; only a real handle is closed,
    // and copying is deleted so it closes once.
    TIconv(const char* To, const char* From) : Handle(iconv_open(To, From)) {}
    ~TIconv() {
        if (Valid())
            iconv_close(Handle);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool Valid() const { return Handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return Handle; }

private:
    iconv_t Handle;
};

std::string IconvName(int CodePage) {
    // 1251 gives "CP1251", the name iconv is asked for.
    return "CP" + std::to_string(CodePage);
}

struct TState {
    std::mutex Lock;
    int CodePage = 0;
    std::unique_ptr<TByteTable> Table;
};

TState& State() {
    static TState S;
    return S;
}

std::unique_ptr<TByteTable> BuildTable(int CodePage) {
    auto Table = std::make_unique<TByteTable>();
    TIconv Cd("UTF-16LE", IconvName(CodePage).c_str());
    for (int B = 0; B < 256; ++B) {
        // A byte that iconv cannot convert keeps its own value as a code point.
        char16_t Unit = static_cast<char16_t>(B);
        if (Cd.Valid()) {
            char In = static_cast<char>(B);
            char Out[8];
            char* InP = &In;
            size_t InLeft = 1;
            char* OutP = Out;
            size_t OutLeft = sizeof Out;
            // Resets the converter's state before each byte, so one byte's failure does not carry
            // into the next.
            iconv(Cd.Get(), nullptr, nullptr, nullptr, nullptr);
            if (iconv(Cd.Get(), &InP, &InLeft, &OutP, &OutLeft) != static_cast<size_t>(-1)) {
                iconv(Cd.Get(), nullptr, nullptr, &OutP, &OutLeft);
                // Only a result of exactly one UTF-16 unit is taken.
                if (OutP - Out == 2)
                    Unit = Utf16Unit(Out[0], Out[1]);
            }
        }
        Table->ToUnicode[B] = Unit;
    }
    // Lower bytes first, so that a character reachable from two bytes maps
    // back to the first of them.
    for (int B = 255; B >= 0; --B) {
        Table->FromUnicode[Table->ToUnicode[B]] = static_cast<unsigned char>(B);
        Table->Mapped[Table->ToUnicode[B]] = true;
    }
    return Table;
}

int PageFromEnvironment() {
    // The first non-empty variable wins: with LC_ALL unset and LANG=ru_RU.UTF-8 the page is 1251.
    for (const char* Name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* Value = std::getenv(Name);
        if (Value && *Value)
            return AnsiCodePageForLocale(Value);
    }
    return 1252;
}

// Returns the current code page, with its byte table for single-byte pages
// when Table is given. The table is built at the first conversion that needs
// it, not when the page is only asked for.
int CurrentPage(const TByteTable** Table = nullptr) {
    TState& S = State();
    std::lock_guard Guard(S.Lock);
    // 0 means not yet decided.
    if (S.CodePage == 0)
        S.CodePage = PageFromEnvironment();
    if (Table) {
        // A double-byte page never gets a table, so *Table is null, which callers read as "go
        // through iconv".
        if (!S.Table && !IsDoubleBytePage(S.CodePage))
            S.Table = BuildTable(S.CodePage);
        *Table = S.Table.get();
    }
    return S.CodePage;
}

// Double-byte pages go through iconv, one step at a time so that a character
// without a mapping can be replaced and the rest still converted.
std::u16string DoubleByteToUtf16(int CodePage, std::string_view Text) {
    std::u16string Out;
    TIconv Cd("UTF-16LE", IconvName(CodePage).c_str());
    size_t I = 0;
    while (I < Text.size()) {
        unsigned char B = static_cast<unsigned char>(Text[I]);
        // A lead byte that is the last byte is converted alone.
        size_t Len = (IsDbcsLeadByte(CodePage, B) && I + 1 < Text.size()) ? 2 : 1;
        char16_t Units[4];
        // iconv takes char** input even though it does not write through it.
        char* InP = const_cast<char*>(Text.data() + I);
        size_t InLeft = Len;
        char* OutP = reinterpret_cast<char*>(Units);
        size_t OutLeft = sizeof Units;
        if (B < 0x80) {
            Out += static_cast<char16_t>(B);
        } else if (Cd.Valid() &&
                   iconv(Cd.Get(), &InP, &InLeft, &OutP, &OutLeft) != static_cast<size_t>(-1)) {
            Out.append(Units, (sizeof Units - OutLeft) / 2);
        } else {
            // A pair that makes no character becomes one '?', and both bytes are consumed.
            Out += u'?';
        }
        I += Len;
    }
    return Out;
}

std::string Utf16ToDoubleByte(int CodePage, std::u16string_view Text) {
    std::string Out;
    TIconv Cd(IconvName(CodePage).c_str(), "UTF-16LE");
    size_t I = 0;
    while (I < Text.size()) {
        // Unit by unit: each half of a surrogate pair is a '?' of its own.
        char16_t U = Text[I];
        char Bytes[8];
        char* InP = reinterpret_cast<char*>(const_cast<char16_t*>(Text.data() + I));
        size_t InLeft = 2;
        char* OutP = Bytes;
        size_t OutLeft = sizeof Bytes;
        if (U < 0x80) {
            Out += static_cast<char>(U);
        } else if (const char* Fit = BestFitForm(CodePage, U)) {
            Out += Fit;
        } else if (Cd.Valid() &&
                   iconv(Cd.Get(), &InP, &InLeft, &OutP, &OutLeft) != static_cast<size_t>(-1)) {
            Out.append(Bytes, sizeof Bytes - OutLeft);
        } else {
            Out += '?';
        }
        ++I;
    }
    return Out;
}

locale_t Utf8Locale() {
    // Created once; when the locale is missing, L is null and non-ASCII units compare only
    // exactly.
    static locale_t L = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return L;
}

char16_t FoldUnit(char16_t U) {
    if (U < 0x80)
        return FoldAscii(U);
    locale_t L = Utf8Locale();
    if (!L || IsSurrogate(U))
        return U;
    wint_t Upper = towupper_l(static_cast<wint_t>(U), L);
    // An upper case beyond the BMP does not fit in one unit, so the unit stays as it is.
    return Upper < 0x10000 ? static_cast<char16_t>(Upper) : U;
}

} // namespace

int AnsiCodePageForLocale(std::string_view Locale) {
    // "C", "POSIX" and "C.UTF-8" all give 1252.
    if (Locale.empty() || Locale == "C" || Locale == "POSIX" || Locale.starts_with("C."))
        return 1252;
    // "ru_RU.UTF-8" gives "ru".
    std::string_view Language = Locale.substr(0, Locale.find_first_of("_.@"));
    bool Latin = Locale.find("@latin") != std::string_view::npos;
    if (Language == "zh") {
        // zh_TW.UTF-8 gives 950, while zh_CN.UTF-8 falls through to 936.
        for (std::string_view Region : {"_TW", "_HK", "_MO"})
            if (Locale.find(Region) != std::string_view::npos)
                return 950;
        return 936;
    }
    // "sr_RS@latin" gives 1250; plain "sr" reaches 1251 through the table.
    if (Language == "sr" && Latin)
        return 1250;
    for (const TLanguagePage& Entry : LanguagePages)
        if (Entry.Language == Language)
            return Entry.CodePage;
    return 1252;
}

int AnsiCodePage() {
    return CurrentPage();
}

void SetAnsiCodePage(int CodePage) {
    TState& S = State();
    std::lock_guard Guard(S.Lock);
    S.CodePage = CodePage;
    // Dropping the table makes the next conversion build one for the new page.
    S.Table.reset();
}

std::u16string AnsiToUtf16(std::string_view Text) {
    // ASCII is widened without deciding the page, so the environment is not read yet.
    if (IsAscii(Text))
        return std::u16string(Text.begin(), Text.end());
    const TByteTable* Table;
    int Page = CurrentPage(&Table);
    if (!Table)
        return DoubleByteToUtf16(Page, Text);
    std::u16string Out;
    Out.reserve(Text.size());
    for (char C : Text)
        Out += Table->ToUnicode[static_cast<unsigned char>(C)];
    return Out;
}

std::string Utf16ToAnsi(std::u16string_view Text) {
    // Plain ASCII is the same in every code page: the tables, which load the
    // C library's converters, are built only for other text.
    if (std::all_of(Text.begin(), Text.end(), [](char16_t U) { return U < 0x80; }))
        return std::string(Text.begin(), Text.end());
    const TByteTable* Table;
    int Page = CurrentPage(&Table);
    if (!Table)
        return Utf16ToDoubleByte(Page, Text);
    std::string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        char16_t U = Text[I];
        if (U < 0x80) {
            Out += static_cast<char>(U);
            continue;
        }
        // A best-fit form, such as U+0100 written "A" in 1252, comes before the table.
        if (const char* Fit = BestFitForm(Page, U))
            Out += Fit;
        else
            Out += Table->Mapped[U] ? static_cast<char>(Table->FromUnicode[U]) : '?';
    }
    return Out;
}

bool SameTextUtf16(std::u16string_view A, std::u16string_view B) {
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (A[I] != B[I] && FoldUnit(A[I]) != FoldUnit(B[I]))
            return false;
    return true;
}
