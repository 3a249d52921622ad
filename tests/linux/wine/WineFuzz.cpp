// The differential fuzzer against Wine: generated files and calls, run once
// through Wine's own profile and registry functions (the oracle program under
// wine, thousands of calls to one start) and once through this project's.
// Each disagreement is minimised to a small file and call and printed.
//
//   wine_fuzz [--seed=N] [--rounds=N | --minutes=N] [--files=N]
//
// The seed is random unless given (or set in FLP_FUZZ_SEED); it is printed
// first, and the same seed makes the same files and calls.
//
// Run by run-wine-differential.sh, which builds the oracle, makes a throwaway
// prefix and sets FLP_WINE_ORACLE and WINEPREFIX. Exits 1 when Wine and the
// project disagree.
#include "platform/profile/ProfileApi.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/CodePage.h"
#include "platform/text/TextRules.h"
#include "platform/wine/linux/WinePrefix.h"
#include "tests/linux/TestSupport.h"
#include "tests/linux/wine/WineOracle.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace {

constexpr DWORD BigBuffer = 1 << 17; // as the oracle's
const char* const Absent = "\x01";
// Disagreements minimised in one run; the rest are counted by their kind.
constexpr size_t MinimisedAtMost = 24;

using TText = std::optional<std::string>; // nothing is a null pointer

enum class TKind { Read, Write, Registry };

// How the call names the file.
enum class TPathForm { Plain, Upper, Slashes, MissingFolder, Count };

struct TCall {
    TKind Kind = TKind::Read;
    TText Section; // registry: the subkey
    TText Key;     // registry: the value's name
    TText Value;   // read: the default; write: the string
    DWORD Size = 0;
    TPathForm Path = TPathForm::Plain;
};

// One file (a profile, or a registry file) and one call on it.
struct TCase {
    std::string File;
    TCall Call;
};

std::mt19937_64 Random;

size_t Below(size_t N) {
    return N ? std::uniform_int_distribution<size_t>(0, N - 1)(Random) : 0;
}
bool Chance(int Percent) {
    return static_cast<int>(Below(100)) < Percent;
}
template <typename T> const T& Pick(const std::vector<T>& Items) {
    return Items[Below(Items.size())];
}

// Printable, and short.
std::string Shown(std::string_view Bytes) {
    return ::Shown(Bytes, 160);
}
std::string ShownArgument(const TText& Text) {
    return Text ? "\"" + Shown(*Text) + "\"" : "NULL";
}

// The bytes that matter to the reading rules, weighted.
std::string AlphabetByte() {
    static const std::vector<std::pair<int, std::string>> Weighted = {
        {6, "["},
        {6, "]"},
        {7, "="},
        {4, ";"},
        {3, "\""},
        {3, "'"},
        {2, "\\"},
        {2, "/"},
        {5, "\r"},
        {6, "\n"},
        {2, std::string(1, '\0')},
        {3, "\t"},
        {2, "\v"},
        {2, "\f"},
        {7, " "},
        {2, "\x1A"},
        {20, "abkAKZ"},
        {3, "#@._-"},
        {4, "\x80\x9F\xA0\xC0\xE9\xFF"},
        {2, "\xEF\xBB\xBF"},
        {1, "\xFF\xFE"},
        {1, "\xFE\xFF"}};
    static const int Total = [] {
        int T = 0;
        for (const auto& Entry : Weighted)
            T += Entry.first;
        return T;
    }();
    int R = static_cast<int>(Below(Total));
    for (const auto& [Weight, Choices] : Weighted) {
        if (R < Weight) {
            // A multi-byte entry of the last groups is one sequence (a BOM);
            // the others are a choice of bytes.
            if (Choices.starts_with("\xEF") || Choices.starts_with("\xFF\xFE") ||
                Choices.starts_with("\xFE\xFF"))
                return Choices;
            return std::string(1, Choices[Below(Choices.size())]);
        }
        R -= Weight;
    }
    return " ";
}

std::string Noise(size_t AtMost) {
    std::string Out;
    for (size_t N = Below(AtMost + 1); N > 0; --N)
        Out += AlphabetByte();
    return Out;
}

// The names the files and the calls share, so that calls find things.
const std::vector<std::string> Names = {
    "Freshlane", "Protocol", "InitDir", "System", "a", "A", "k", "K", "", " ", "a b", "\xE9t\xE9"};

std::string Blanks() {
    static const std::vector<std::string> Choices = {"",   "",   "",     " ", "\t",
                                                     "  ", "\v", "\x1A", "\f"};
    return Pick(Choices);
}

std::string NameVariant(const std::string& Name) {
    std::string Out = Name;
    if (Chance(20))
        for (char& C : Out)
            C = static_cast<char>(Chance(50) ? FoldAscii(C) : std::tolower(C));
    if (Chance(15))
        Out.insert(Below(Out.size() + 1), AlphabetByte());
    return Blanks() + Out + Blanks();
}

std::string ValueText() {
    static const std::vector<std::string> Forms = {
        "v", "",      "ftp",   "http",    "\"q\"", "'q'", "\"q",  "\"\"",
        "'", "a ; b", " x y ", "\"a\" b", "[s]",   "=",   "\xE9", "\x80\x81"};
    std::string Out = Pick(Forms);
    if (Chance(25))
        Out += Noise(4);
    return Out;
}

std::string GenerateLine() {
    std::string Eol = Pick(std::vector<std::string>{"\r\n", "\r\n", "\n", "\r", "\n\r", ""});
    switch (Below(8)) {
    case 0:
    case 1:
        return Blanks() + "[" + NameVariant(Pick(Names)) + "]" +
               (Chance(20) ? Noise(5) : std::string()) + Eol;
    case 2:
    case 3:
    case 4:
        return Blanks() + NameVariant(Pick(Names)) + Blanks() + "=" + Blanks() + ValueText() +
               Blanks() + Eol;
    case 5:
        return Blanks() + Pick(std::vector<std::string>{";", "#", "//", "'"}) + Noise(8) + Eol;
    case 6:
        return Blanks() + Eol;
    default:
        return Noise(12) + Eol;
    }
}

// UTF-16 units as the bytes of a file, a byte-order mark first.
std::string AsUtf16(const std::u16string& Units, bool BigEndian) {
    std::string Out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    AppendUtf16Bytes(Out, Units, BigEndian);
    return Out;
}

std::u16string SpiceUnits(std::u16string Units) {
    static const std::u16string Extra = {0x0100, 0x0141, 0x00E9, 0x20AC, 0x3042,
                                         0xFEFF, 0xFFFD, 0xFF3B, 0xFF3D, 0xD800,
                                         0xDC00, 0xDBFF, 0x0000, 0x0410, 0x2028};
    for (size_t N = Below(4); N > 0; --N)
        Units.insert(Below(Units.size() + 1), 1, Extra[Below(Extra.size())]);
    return Units;
}

// A profile file in one of the encodings the service reads.
std::string GenerateProfile() {
    std::string Text;
    for (size_t N = 1 + Below(12); N > 0; --N)
        Text += GenerateLine();
    switch (Below(10)) {
    case 0:
    case 1: {
        std::string Out = "\xEF\xBB\xBF" + AnsiToUtf8(Text);
        if (Chance(30))
            Out.insert(3 + Below(Out.size() - 2),
                       Pick(std::vector<std::string>{"\xC3", "\xE2\x82", "\xF0\x9F\x98\x80",
                                                     "\xC4\x80", "\xE3\x81\x82"}));
        return Out;
    }
    case 2:
    case 3:
    case 4: {
        std::string Out = AsUtf16(SpiceUnits(AnsiToUtf16(Text)), Below(3) == 0);
        if (Chance(20))
            Out += AlphabetByte().substr(0, 1); // an odd length
        return Out;
    }
    default:
        return Text;
    }
}

TText NameArgument() {
    if (Chance(8))
        return std::nullopt;
    return NameVariant(Pick(Names));
}

DWORD SizeArgument() {
    if (Chance(60))
        return static_cast<DWORD>(Below(14));
    return Pick(std::vector<DWORD>{2048, 100, 255, BigBuffer});
}

TCall GenerateProfileCall() {
    TCall Call;
    Call.Path = Chance(85) ? TPathForm::Plain : static_cast<TPathForm>(Below(4));
    Call.Section = NameArgument();
    Call.Key = NameArgument();
    if (Chance(55)) {
        Call.Kind = TKind::Read;
        static const std::vector<TText> Defaults = {std::nullopt, "",      "d",    " d ",
                                                    "d  ",        "\"q\"", "'q'",  "  ",
                                                    "\"",         "a\tb",  "\xE9", Absent};
        Call.Value = Pick(Defaults);
        Call.Size = SizeArgument();
    } else {
        Call.Kind = TKind::Write;
        // Wine crashes on a value with neither section nor key.
        if (Chance(30) || (!Call.Section && !Call.Key))
            Call.Value = std::nullopt;
        else
            Call.Value = ValueText();
    }
    return Call;
}

// Registry files: Wine's text format, with the forms a header and a value
// line may take.
std::string RegistryName() {
    static const std::vector<std::string> Forms = {
        "Halvora",   "halvora", "HALVORA", "Hal vora", "Hal\\\\vora",     "Hal\\\"vora", "Hal\\x41",
        "\xE9t\xE9", "a",       "A",       "Hal/vora", "Hal\\\\\\\\vora", "Hal\\\\"};
    return Pick(Forms);
}

std::string RegistryHeader() {
    std::string Path = Pick(std::vector<std::string>{"Software", "software", "SOFTWARE", ""});
    for (size_t N = Below(3); N > 0; --N)
        Path += (Path.empty() ? "" : "\\\\") + RegistryName();
    std::string Head = Pick(std::vector<std::string>{"[", "[", "[", " [", "[\\\\"});
    std::string Tail = Pick(std::vector<std::string>{"] 1600000000", "]", "] 1600000000 x",
                                                     "]1600000000", "] ", "\\\\]", "] ;c"});
    return Head + Path + Tail + "\n";
}

std::string RegistryValueLine() {
    static const std::vector<std::string> ValueNames = {"\"Path\"",  "\"path\"",     "\"PATH\"",
                                                        "@",         "\"Pa\\\"th\"", "\"\"",
                                                        "\"Path \"", "\"P\\\\ath\""};
    static const std::vector<std::string> Data = {"\"C:\\\\Halvora\"",
                                                  "\"x\"",
                                                  "\"\"",
                                                  "\"a\\\"b\"",
                                                  "\"\\x41\\x3042\"",
                                                  "\"\xE9\"",
                                                  "\"\\n\\t\\r\\0z\"",
                                                  "\"unterminated",
                                                  "str(2):\"%PATH%\"",
                                                  "str(7):\"a\\0b\\0\"",
                                                  "hex:41,42,00",
                                                  "hex(1):41,00,42,00,00,00",
                                                  "hex(2):43,00,3a,00,00,00",
                                                  "dword:00000010",
                                                  "dword:10",
                                                  "hex(7):61,00,00,00,00,00",
                                                  "hex:41,\\\n  42",
                                                  "\"\\u0041\"",
                                                  "\"a\\\\\"",
                                                  "hex(1):41,00,42,00",
                                                  "hex(1):41",
                                                  "str(1):\"s\""};
    return Pick(ValueNames) + Pick(std::vector<std::string>{"=", "=", " = ", "= "}) + Pick(Data) +
           "\n";
}

std::string GenerateRegistry() {
    std::string Text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
    for (size_t Block = 1 + Below(4); Block > 0; --Block) {
        Text += RegistryHeader();
        for (size_t N = Below(4); N > 0; --N)
            Text += Chance(10) ? Noise(6) + "\n" : RegistryValueLine();
        Text += "\n";
    }
    return Text;
}

TCall GenerateRegistryCall() {
    TCall Call;
    Call.Kind = TKind::Registry;
    std::string Key = Pick(std::vector<std::string>{"Software", "software", "Software\\"});
    for (size_t N = Below(3); N > 0; --N)
        Key += "\\" + Pick(std::vector<std::string>{"Halvora", "halvora", "Hal vora", "Hal\\vora",
                                                    "Hal\"vora", "HalA", "\xE9t\xE9", "a",
                                                    "Hal/vora", "Hal\\\\vora", ""});
    Call.Section = Key;
    Call.Key = Chance(10) ? TText()
                          : TText(Pick(std::vector<std::string>{"Path", "path", "Pa\"th", "",
                                                                "Path ", "P\\ath"}));
    Call.Size = Chance(50) ? static_cast<DWORD>(Below(12)) : 256;
    return Call;
}

const char* Null(const TText& Text) {
    return Text ? Text->c_str() : nullptr;
}

std::string Describe(const TCase& Case) {
    std::string File = "file " + Shown(Case.File);
    const TCall& C = Case.Call;
    static const char* const Forms[] = {"", " (path in upper case)", " (path with '/')",
                                        " (in a missing folder)"};
    std::string Where = Forms[static_cast<int>(C.Path)];
    switch (C.Kind) {
    case TKind::Read:
        return File + "\n  GetPrivateProfileStringA(" + ShownArgument(C.Section) + ", " +
               ShownArgument(C.Key) + ", " + ShownArgument(C.Value) + ", buffer, " +
               std::to_string(C.Size) + ")" + Where;
    case TKind::Write:
        return File + "\n  WritePrivateProfileStringA(" + ShownArgument(C.Section) + ", " +
               ShownArgument(C.Key) + ", " + ShownArgument(C.Value) + ")" + Where;
    default:
        return "registry " + File + "\n  RegOpenKeyExA(" + ShownArgument(C.Section) +
               "), RegQueryValueExA(" + ShownArgument(C.Key) + ", size " + std::to_string(C.Size) +
               ")";
    }
}

// The calls whose disagreement is deliberate (docs/deliberate-behaviours.md).
bool IsDeliberate(const TCase& Case) {
    const TCall& C = Case.Call;
    // Wine pairs a stray last byte of UTF-16 with whatever byte lies past the
    // file's end in its memory: what it reads there is not the same twice.
    if (C.Kind != TKind::Registry && Case.File.size() % 2 &&
        (Case.File.starts_with("\xFF\xFE") || Case.File.starts_with("\xFE\xFF")))
        return true;
    if (C.Kind != TKind::Write)
        return false;
    // A key that would make an ANSI file start with a byte-order mark is
    // refused; the key is written without the blanks before it.
    if (C.Key && StartsWithByteOrderMark(TrimLeft(std::string_view(*C.Key), IsProfileBlank)))
        return true;
    // Line breaks in a name or a value are refused.
    for (const TText* T : {&C.Section, &C.Key, &C.Value})
        if (*T && (*T)->find_first_of("\r\n") != std::string::npos)
            return true;
    return false;
}

// The folder of the run, inside the prefix, and the names of a case's files.
struct TPlace {
    std::string Folder;
    std::string WindowsFolder;
    std::string RegistryPrefix; // a prefix of the project's own for registry cases

    std::string Linux(const std::string& Name) const { return Folder + "/" + Name; }
    std::string Windows(const std::string& Name, TPathForm Form) const {
        std::string Path = WindowsFolder + "\\" + Name;
        switch (Form) {
        case TPathForm::Upper:
            for (char& C : Path)
                C = FoldAscii(C);
            return Path;
        case TPathForm::Slashes:
            std::replace(Path.begin(), Path.end(), '\\', '/');
            return Path;
        case TPathForm::MissingFolder:
            return WindowsFolder + "\\gone-" + Name + "\\f.ini";
        default:
            return Path;
        }
    }
};

std::string ReadOp(DWORD Size, const std::string& File, const TText& Section, const TText& Key,
                   const TText& Default) {
    return "read:" + std::to_string(Size) + ":" + Hex(File) + ":" + HexOrNull(Null(Section)) + ":" +
           HexOrNull(Null(Key)) + ":" + HexOrNull(Null(Default));
}

// A read's answer as the oracle prints it: the count, then the bytes and NUL.
std::string ProjectRead(DWORD Size, const std::string& File, const TText& Section, const TText& Key,
                        const TText& Default) {
    std::string Buffer(std::max<DWORD>(Size, 1), '\x55');
    DWORD N = GetPrivateProfileStringA(Null(Section), Null(Key), Null(Default), Buffer.data(), Size,
                                       File.c_str());
    std::string Shown = Size && N < Size ? Hex(std::string_view(Buffer).substr(0, N + 1)) : "";
    return std::to_string(N) + " " + (Shown.empty() ? "." : Shown);
}

std::string ProjectRegistry(const TPlace& Place, const TCase& Case) {
    WriteBytes(Place.RegistryPrefix + "/system.reg", Case.File);
    SetWinePrefixPath(Place.RegistryPrefix);
    HKEY Hive;
    LONG Open = RegOpenKeyExA(HKEY_LOCAL_MACHINE, Null(Case.Call.Section), 0, KEY_READ, &Hive);
    LONG Query = -1;
    DWORD Type = 0xFFFF;
    DWORD Got = Case.Call.Size;
    std::string Data(std::max<DWORD>(Case.Call.Size, 1), '\0');
    if (Open == ERROR_SUCCESS) {
        Query = RegQueryValueExA(Hive, Null(Case.Call.Key), nullptr, &Type,
                                 reinterpret_cast<LPBYTE>(Data.data()), &Got);
        RegCloseKey(Hive);
    }
    SetWinePrefixPath("");
    std::ostringstream Out;
    Out << Open << " " << Query;
    if (Query == ERROR_SUCCESS || Query == ERROR_MORE_DATA)
        Out << " " << Type << " " << Got;
    if (Query == ERROR_SUCCESS)
        Out << " " << (Got ? Hex(Data.substr(0, Got)) : ".");
    return Out.str();
}

// The oracle's registry answer, in the form ProjectRegistry gives.
std::string WineRegistry(const std::string& Line) {
    std::istringstream In(Line);
    long Open = 0, Query = 0;
    unsigned long Type = 0, Got = 0;
    std::string Data;
    In >> Open >> Query >> Type >> Got >> Data;
    std::ostringstream Out;
    Out << Open << " " << Query;
    if (Query == ERROR_SUCCESS || Query == ERROR_MORE_DATA)
        Out << " " << Type << " " << Got;
    if (Query == ERROR_SUCCESS)
        Out << " " << Data;
    return Out.str();
}

const std::string NotLoaded = "-";
size_t UnfaithfulWrites = 0; // writes on files that Wine's own rewrite reads otherwise

// Runs the cases through both sides; for each, what differs ("" when they
// agree). Two starts of the oracle for the lot.
std::vector<std::string> Evaluate(const TPlace& Place, const std::vector<TCase>& Cases,
                                  size_t& Calls) {
    std::filesystem::remove_all(Place.Folder);
    std::filesystem::create_directories(Place.Folder);
    std::vector<std::string> First, Second, Own(Cases.size());
    auto Name = [](size_t I, const char* Copy) { return "c" + std::to_string(I) + Copy + ".ini"; };
    // Per case: where its answers start in each run.
    std::vector<size_t> FirstAt(Cases.size()), SecondAt(Cases.size());
    for (size_t I = 0; I < Cases.size(); ++I) {
        const TCase& Case = Cases[I];
        const TCall& C = Case.Call;
        FirstAt[I] = First.size();
        SecondAt[I] = Second.size();
        if (C.Kind == TKind::Registry) {
            std::string File = "r" + std::to_string(I) + ".reg";
            WriteBytes(Place.Linux(File), Case.File);
            First.push_back("regload:" + Hex(Place.WindowsFolder + "\\" + File));
            First.push_back("reg:" + std::to_string(C.Size) + ":" + HexOrNull(Null(C.Section)) +
                            ":" + HexOrNull(Null(C.Key)));
            First.push_back("regunload");
            Own[I] = ProjectRegistry(Place, Case);
            continue;
        }
        for (const char* Copy : {"o", "w", "p", "n"})
            WriteBytes(Place.Linux(Name(I, Copy)), Case.File);
        if (C.Kind == TKind::Read) {
            std::string File = Place.Windows(Name(I, "o"), C.Path);
            First.push_back(ReadOp(C.Size, File, C.Section, C.Key, C.Value));
            Own[I] = ProjectRead(C.Size, File, C.Section, C.Key, C.Value);
            continue;
        }
        std::string WineFile = Place.Windows(Name(I, "w"), C.Path);
        std::string OwnFile = Place.Windows(Name(I, "p"), C.Path);
        First.push_back("write:" + Hex(WineFile) + ":" + HexOrNull(Null(C.Section)) + ":" +
                        HexOrNull(Null(C.Key)) + ":" + HexOrNull(Null(C.Value)));
        // Wine's rewrite of the file, changing nothing: where that alone
        // changes what Wine reads, only the keys written are compared.
        std::string Rewrite = Place.Windows(Name(I, "n"), TPathForm::Plain);
        First.push_back("write:" + Hex(Rewrite) + ":" + Hex("FlpRewrite") + ":" + Hex("k") + ":" +
                        Hex("1"));
        First.push_back("write:" + Hex(Rewrite) + ":" + Hex("FlpRewrite") + ":-:-");
        Own[I] = std::to_string(WritePrivateProfileStringA(Null(C.Section), Null(C.Key),
                                                           Null(C.Value), OwnFile.c_str()));
        for (const std::string& File : {WineFile, OwnFile}) {
            Second.push_back("dump:" + Hex(File));
            Second.push_back(ReadOp(BigBuffer, File, C.Section, C.Key, Absent));
        }
        // The raw form shows what a key list may hide (a first key without
        // a name ends it).
        std::string Original = Place.Windows(Name(I, "o"), TPathForm::Plain);
        for (const char* Form : {"dump:", "raw:"}) {
            Second.push_back(Form + Hex(Rewrite));
            Second.push_back(Form + Hex(Original));
        }
    }
    std::vector<std::string> A = RunOracle(Place.Folder, Place.WindowsFolder, "first.txt", First);
    std::vector<std::string> B =
        Second.empty() ? std::vector<std::string>()
                       : RunOracle(Place.Folder, Place.WindowsFolder, "second.txt", Second);
    Calls += First.size() + Second.size();

    std::vector<std::string> Differences(Cases.size());
    size_t AtB = 0;
    auto TakeDump = [&] {
        std::vector<std::string> Dump;
        while (AtB < B.size() && B[AtB] != "end")
            Dump.push_back(B[AtB++]);
        ++AtB;
        return Dump;
    };
    auto Line = [](const std::vector<std::string>& Lines, size_t At) {
        return At < Lines.size() ? Lines[At] : std::string("missing");
    };
    for (size_t I = 0; I < Cases.size(); ++I) {
        const TCall& C = Cases[I].Call;
        if (C.Kind == TKind::Registry) {
            std::string Wine = WineRegistry(Line(A, FirstAt[I] + 1));
            // A file that Wine refuses to load whole says nothing of its
            // reading rules.
            if (Line(A, FirstAt[I]) != "0")
                Differences[I] = NotLoaded;
            // A broken value: Wine's loader keeps it as REG_NONE without data,
            // this project as data that cannot be read.
            else if (Wine != Own[I] && !(Wine == "0 0 0 0 ." && Own[I] == "0 13"))
                Differences[I] = "Wine answers " + Wine + ", the project " + Own[I];
            continue;
        }
        if (C.Kind == TKind::Read) {
            std::string Wine = Line(A, FirstAt[I]);
            if (Wine != Own[I])
                Differences[I] = "Wine answers " + Wine + ", the project " + Own[I];
            continue;
        }
        std::string WineResult = Line(A, FirstAt[I]);
        std::vector<std::string> WineDump = TakeDump();
        std::string WineRead = Line(B, AtB++);
        std::vector<std::string> OwnDump = TakeDump();
        std::string OwnRead = Line(B, AtB++);
        std::vector<std::string> Rewritten = TakeDump();
        std::vector<std::string> Original = TakeDump();
        std::vector<std::string> RewrittenRaw = TakeDump();
        std::vector<std::string> OriginalRaw = TakeDump();
        // The utility looks at what a write returns; a delete's result matters
        // only where it tells a failure.
        // Where Wine's own rewrite of the file, changing nothing, changes what
        // it reads (a blank first line dropped that makes the bytes after it
        // a byte-order mark, say), Wine's result is no measure of the
        // project's: only what the write returns is compared.
        bool Faithful = Rewritten == Original && RewrittenRaw == OriginalRaw &&
                        StartsWithByteOrderMark(ReadBytes(Place.Linux(Name(I, "n")))) ==
                            StartsWithByteOrderMark(Cases[I].File);
        UnfaithfulWrites += Faithful ? 0 : 1;
        if (WineResult != Own[I]) {
            Differences[I] = "Wine returns " + WineResult + ", the project " + Own[I];
        } else if (WineResult == "0") {
            // A write that fails leaves the file here; Wine's may still
            // rewrite it.
        } else if (Faithful && WineRead != OwnRead) {
            Differences[I] = "afterwards Wine reads " + WineRead + " from Wine's result, " +
                             OwnRead + " from the project's";
        } else if (Faithful && WineDump != OwnDump) {
            std::string Lines;
            for (size_t L = 0; L < std::max(WineDump.size(), OwnDump.size()); ++L) {
                std::string X = L < WineDump.size() ? WineDump[L] : "";
                std::string Y = L < OwnDump.size() ? OwnDump[L] : "";
                if (X != Y)
                    Lines += "\n    Wine's result: " + X + "\n    the project's: " + Y;
            }
            Differences[I] = "afterwards Wine reads the files differently:" + Lines;
        }
    }
    return Differences;
}

// Smaller forms of a case: its file with a line, then a byte, left out, and
// its names and value shorter.
std::vector<TCase> Shrinks(const TCase& Case) {
    std::vector<TCase> Out;
    const std::string& F = Case.File;
    for (size_t Begin = 0; Begin < F.size();) {
        size_t End = F.find_first_of("\r\n", Begin);
        End = End == std::string::npos ? F.size() : F.find_first_not_of("\r\n", End);
        End = End == std::string::npos ? F.size() : End;
        TCase Smaller = Case;
        Smaller.File = F.substr(0, Begin) + F.substr(End);
        Out.push_back(Smaller);
        Begin = End;
    }
    for (size_t Chunk : {8, 2, 1})
        for (size_t I = 0; I + Chunk <= F.size(); I += Chunk) {
            TCase Smaller = Case;
            Smaller.File.erase(I, Chunk);
            Out.push_back(Smaller);
        }
    for (TText TCall::*Field : {&TCall::Section, &TCall::Key, &TCall::Value}) {
        const TText& Text = Case.Call.*Field;
        if (!Text)
            continue;
        for (size_t I = 0; I < Text->size(); ++I) {
            TCase Smaller = Case;
            (Smaller.Call.*Field)->erase(I, 1);
            Out.push_back(Smaller);
        }
    }
    if (Case.Call.Kind == TKind::Read && Case.Call.Size > 2 && Case.Call.Size != 14) {
        TCase Smaller = Case;
        Smaller.Call.Size = 14;
        if (Case.Call.Size < 14)
            Smaller.Call.Size = Case.Call.Size - 1;
        Out.push_back(Smaller);
    }
    if (Case.Call.Path != TPathForm::Plain) {
        TCase Smaller = Case;
        Smaller.Call.Path = TPathForm::Plain;
        Out.push_back(Smaller);
    }
    return Out;
}

size_t Weight(const TCase& Case) {
    size_t W = Case.File.size() * 4;
    for (const TText* T : {&Case.Call.Section, &Case.Call.Key, &Case.Call.Value})
        W += T->has_value() ? (*T)->size() : 0;
    return W + (Case.Call.Path != TPathForm::Plain ? 1 : 0) + (Case.Call.Size > 14 ? 1 : 0);
}

// Shrinks a disagreeing case while it still disagrees, each step one batch of
// every smaller form.
TCase Minimise(const TPlace& Place, TCase Case, std::string& Difference) {
    size_t Calls = 0;
    size_t Unfaithful = UnfaithfulWrites;
    for (int Step = 0; Step < 60; ++Step) {
        std::vector<TCase> Candidates = Shrinks(Case);
        if (Candidates.empty())
            break;
        std::vector<std::string> Found = Evaluate(Place, Candidates, Calls);
        std::optional<size_t> Best;
        for (size_t I = 0; I < Candidates.size(); ++I)
            if (!Found[I].empty() && Found[I] != NotLoaded && !IsDeliberate(Candidates[I]) &&
                (!Best || Weight(Candidates[I]) < Weight(Candidates[*Best])))
                Best = I;
        if (!Best || Weight(Candidates[*Best]) >= Weight(Case))
            break;
        Case = Candidates[*Best];
        Difference = Found[*Best];
    }
    UnfaithfulWrites = Unfaithful;
    return Case;
}

// What kind of call a disagreement is on, to count the rest by kind.
std::string KindOf(const TCase& Case) {
    const TCall& C = Case.Call;
    static const char* const Kinds[] = {"read", "write", "registry"};
    std::string Out = Kinds[static_cast<int>(C.Kind)];
    if (C.Kind != TKind::Registry) {
        Out += C.Section ? "" : " (null section)";
        Out += C.Key ? "" : " (null key)";
        Out += C.Kind == TKind::Write && !C.Value ? " (delete)" : "";
    }
    return Out;
}

struct TOptions {
    uint64_t Seed = 0;
    int Rounds = 3;
    double Minutes = 0;
    size_t Files = 400;
};

TOptions ParseOptions(int Argc, char** Argv) {
    TOptions O;
    O.Seed = std::random_device()();
    if (const char* Seed = std::getenv("FLP_FUZZ_SEED"))
        O.Seed = std::stoull(Seed);
    for (int I = 1; I < Argc; ++I) {
        std::string_view A = Argv[I];
        auto Number = [&](std::string_view Name) -> std::optional<std::string> {
            if (A.starts_with(Name))
                return std::string(A.substr(Name.size()));
            return std::nullopt;
        };
        if (auto Seed = Number("--seed="))
            O.Seed = std::stoull(*Seed);
        else if (auto Rounds = Number("--rounds="))
            O.Rounds = std::stoi(*Rounds);
        else if (auto Minutes = Number("--minutes="))
            O.Minutes = std::stod(*Minutes);
        else if (auto Count = Number("--files="))
            O.Files = std::stoul(*Count);
        else {
            std::fprintf(stderr, "wine_fuzz: unknown argument %s\n", Argv[I]);
            std::exit(2);
        }
    }
    return O;
}

} // namespace

int main(int Argc, char** Argv) {
    TOptions Options = ParseOptions(Argc, Argv);
    const char* Prefix = std::getenv("WINEPREFIX");
    if (!std::getenv("FLP_WINE_ORACLE") || !Prefix) {
        std::fprintf(stderr, "wine_fuzz: FLP_WINE_ORACLE and WINEPREFIX are set by "
                             "run-wine-differential.sh\n");
        return 2;
    }
    TPlace Place{std::string(Prefix) + "/drive_c/flp-fuzz", "C:\\flp-fuzz",
                 std::string(Prefix) + "/flp-fuzz-registry"};
    std::filesystem::create_directories(Place.Folder);
    std::filesystem::create_directories(Place.RegistryPrefix);
    std::vector<std::string> Acp = RunOracle(Place.Folder, Place.WindowsFolder, "acp.txt", {"acp"});
    if (Acp.size() != 1) {
        std::fprintf(stderr, "wine_fuzz: the oracle did not run\n");
        return 1;
    }
    SetAnsiCodePage(std::stoi(Acp[0]));
    std::printf("wine fuzz: seed %llu (repeat with --seed=%llu)\n",
                static_cast<unsigned long long>(Options.Seed),
                static_cast<unsigned long long>(Options.Seed));
    std::fflush(stdout);
    Random.seed(Options.Seed);

    auto Start = std::chrono::steady_clock::now();
    size_t Files = 0, Calls = 0, Found = 0, Round = 0, Unloaded = 0;
    std::map<std::string, size_t> ByKind;
    std::set<std::string> Seen; // minimised cases already printed
    for (;; ++Round) {
        double Elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count() / 60;
        if (Options.Minutes > 0 ? Elapsed >= Options.Minutes
                                : static_cast<int>(Round) >= Options.Rounds)
            break;
        std::vector<TCase> Cases;
        for (size_t I = 0; I < Options.Files; ++I) {
            bool Registry = Chance(12);
            std::string File = Registry ? GenerateRegistry() : GenerateProfile();
            ++Files;
            for (size_t N = 1 + Below(3); N > 0; --N)
                Cases.push_back({File, Registry ? GenerateRegistryCall() : GenerateProfileCall()});
        }
        std::vector<std::string> Differences = Evaluate(Place, Cases, Calls);
        for (size_t I = 0; I < Cases.size(); ++I) {
            if (Differences[I] == NotLoaded)
                ++Unloaded;
            if (Differences[I].empty() || Differences[I] == NotLoaded || IsDeliberate(Cases[I]))
                continue;
            ++Found;
            ++ByKind[KindOf(Cases[I])];
            if (Seen.size() >= MinimisedAtMost)
                continue;
            std::string Difference = Differences[I];
            TCase Small = Minimise(Place, Cases[I], Difference);
            std::string Text = Describe(Small);
            TCase Shape = Small;
            Shape.Call.Size = 0;
            if (!Seen.insert(Describe(Shape)).second)
                continue;
            std::printf("DISAGREEMENT %zu: %s\n  %s\n", Seen.size(), Text.c_str(),
                        Difference.c_str());
            std::fflush(stdout);
        }
        std::printf("wine fuzz: round %zu, %zu files, %zu calls, %zu disagreements\n", Round + 1,
                    Files, Calls, Found);
        std::fflush(stdout);
    }
    for (const auto& [Kind, Count] : ByKind)
        std::printf("  %zu on %s\n", Count, Kind.c_str());
    std::printf("wine fuzz: seed %llu, %zu files, %zu calls (%zu on registry files Wine would "
                "not load, %zu writes compared on their result only), %zu disagreements (%zu "
                "distinct once minimised)\n",
                static_cast<unsigned long long>(Options.Seed), Files, Calls, Unloaded,
                UnfaithfulWrites, Found, Seen.size());
    return Found == 0 ? 0 : 1;
}
