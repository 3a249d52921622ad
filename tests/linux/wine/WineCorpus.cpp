/*
 * Builds a list of named INI files (name plus raw bytes) to feed through Wine's profile functions.
 * Any regular files in a samples folder come first, sorted by path. Generated files follow: each
 * blank or control byte at each place around a header and a key, different line endings, header
 * and key spellings, NULs, and lengths around 2048 and 65536. Every file up to that point, samples
 * included, is then re-encoded as marked UTF-8, UTF-16LE and UTF-16BE. Last come Unicode-only
 * texts, cut-short UTF-8 and bare marks. PathSpellings separately lists different spellings of one
 * file path under a folder.
 */
#include "tests/linux/wine/WineCorpus.h"

#include "platform/text/CodePage.h"
#include "platform/text/TextRules.h"
#include "tests/linux/TestSupport.h"

#include <algorithm>
#include <filesystem>

namespace {

// Builds a one-byte string from a value from 0 to 255. Byte(0) yields a string of length 1 holding
// a NUL, which a string literal concatenated in would lose.
std::string Byte(int B) {
    return std::string(1, static_cast<char>(B));
}

// A host file with the keys the utility asks for, around Freshlane lines.
std::string HostFile(const std::string& FreshlaneHeader, const std::string& ProtocolLine,
                     const std::string& Eol = "\r\n") {
    // The lines come in this order: [System] with CD_Version=5, the two given lines, InitDir=x,
    // Other=1, then [After] holding its own Protocol key. Every line, the last included, ends with
    // Eol. For example, HostFile("[Freshlane]", "Protocol=ftp", "\n") gives
    // "[System]\nCD_Version=5\n[Freshlane]\nProtocol=ftp\nInitDir=x\nOther=1\n[After]\nProtocol=after\n".
    return "[System]" + Eol + "CD_Version=5" + Eol + FreshlaneHeader + Eol + ProtocolLine + Eol +
           "InitDir=x" + Eol + "Other=1" + Eol + "[After]" + Eol + "Protocol=after" + Eol;
}

// The file in UTF-16, its byte-order mark first.
std::string Utf16(std::u16string_view Units, bool BigEndian) {
    // The mark is FE FF for big-endian and FF FE for little-endian, so it matches the byte order
    // of the units that follow.
    std::string Out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    AppendUtf16Bytes(Out, Units, BigEndian);
    return Out;
}

// The blanks and controls that may stand around names, '=' and brackets.
std::vector<int> HostileBytes() {
    std::vector<int> Bytes;
    // This covers 0x00 to 0x20 without CR and LF, which would split the line instead of standing
    // inside it: 31 bytes. The three below bring the total to 34.
    for (int B = 0; B <= 0x20; ++B)
        if (B != '\r' && B != '\n')
            Bytes.push_back(B);
    for (int B : {0x7F, 0xA0, 0xFF})
        Bytes.push_back(B);
    return Bytes;
}

// Appends to Files rather than replacing it, so the encoded copies made further down also cover
// the samples already in the list.
void AddGenerated(std::vector<TCorpusFile>& Files) {
    for (int B : HostileBytes()) {
        std::string C = Byte(B);
        std::string Tag = "byte " + std::to_string(B) + " ";
        // Twelve places for each of the 34 bytes give 408 files. The first string is the header
        // line and the second is the key line, with names such as "byte 9 after =".
        const std::pair<const char*, std::pair<std::string, std::string>> Places[] = {
            {"before [", {C + "[Freshlane]", "Protocol=ftp"}},
            {"after [", {"[" + C + "Freshlane]", "Protocol=ftp"}},
            {"before ]", {"[Freshlane" + C + "]", "Protocol=ftp"}},
            {"after ]", {"[Freshlane]" + C, "Protocol=ftp"}},
            {"inside section", {"[Fresh" + C + "lane]", "Protocol=ftp"}},
            {"before key", {"[Freshlane]", C + "Protocol=ftp"}},
            {"after key", {"[Freshlane]", "Protocol" + C + "=ftp"}},
            {"inside key", {"[Freshlane]", "Proto" + C + "col=ftp"}},
            {"after =", {"[Freshlane]", "Protocol=" + C + "ftp"}},
            {"inside value", {"[Freshlane]", "Protocol=ft" + C + "p"}},
            {"after value", {"[Freshlane]", "Protocol=ftp" + C}},
            {"quoted", {"[Freshlane]", "Protocol=\"ftp" + C + "\""}},
        };
        for (const auto& [Place, Lines] : Places)
            Files.push_back({Tag + Place, HostFile(Lines.first, Lines.second)});
    }
    // Each ending is used in two files: a full host file, and one without a Freshlane section
    // whose last line "k=v" has no ending.
    const std::pair<const char*, const char*> Endings[] = {
        {"CRLF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}, {"LFCR", "\n\r"}, {"CRCRLF", "\r\r\n"}};
    for (const auto& [Name, Eol] : Endings) {
        Files.push_back(
            {std::string("ending ") + Name, HostFile("[Freshlane]", "Protocol=http", Eol)});
        Files.push_back(
            {std::string("ending without section ") + Name,
             std::string("[System]") + Eol + "CD_Version=5" + Eol + "[A]" + Eol + "k=v"});
    }
    // CR, LF, CRLF and LFCR are mixed within one file.
    Files.push_back({"mixed endings", "[System]\rCD_Version=5\n[Freshlane]\r\nProtocol=http\r"
                                      "InitDir=x\n\r[After]\nk=v"});
    Files.push_back({"no final ending", "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nProtocol=ftp"});
    Files.push_back({"empty", ""});
    Files.push_back({"only blank lines", "\r\n\r\n  \r\n"});

    const std::pair<const char*, const char*> Names[] = {
        {"semicolon in section", "[Fresh;lane]"},
        {"semicolon before section", "[;Freshlane]"},
        {"comment after header", "[Freshlane] ; note"},
        {"bracket in comment after header", "[Freshlane] ; see [docs]"},
        {"doubled close", "[Freshlane]]"},
        {"doubled open", "[[Freshlane]"},
        {"both doubled", "[[Freshlane]]"},
        {"text after close", "[Freshlane] x]"},
        {"spaces inside", "[ Freshlane ]"},
        {"no close", "[Freshlane"},
        {"no open", "Freshlane]"},
        {"commented header", ";[Freshlane]"},
        {"upper case", "[FRESHLANE]"},
        {"lower case", "[freshlane]"},
        {"empty name", "[]"},
        {"blank name", "[ ]"},
        {"equals in header", "[Freshlane=x]"},
        {"ANSI letter", "[Freshl\xE4ne]"},
    };
    for (const auto& [Name, Header] : Names)
        Files.push_back({std::string("header ") + Name, HostFile(Header, "Protocol=http")});
    const std::pair<const char*, const char*> Keys[] = {
        {"commented", ";Protocol=http"},
        {"semicolon inside", "Proto;col=http"},
        {"semicolon after", "Protocol;=http"},
        {"bracketed", "[Protocol]=http"},
        {"upper case", "PROTOCOL=http"},
        {"empty name", "=http"},
        {"no equals", "Protocol http"},
        {"double equals", "Protocol==http"},
        {"empty value", "Protocol="},
        {"quoted value", "Protocol=\"ftp\""},
        {"single quoted value", "Protocol='ftp'"},
        {"lone quote", "Protocol=\""},
        {"quoted blanks", "Protocol=\" ftp \""},
        {"ANSI value", "Protocol=h\xE9"},
        {"hash comment", "#Protocol=http"},
    };
    for (const auto& [Name, Line] : Keys)
        Files.push_back({std::string("key ") + Name, HostFile("[Freshlane]", Line)});
    Files.push_back(
        {"duplicate sections", HostFile("[Freshlane]\r\nA=1\r\n[Freshlane]", "Protocol=http")});
    Files.push_back({"duplicate keys", HostFile("[Freshlane]", "Protocol=http\r\nProtocol=ftp")});

    // Each text is put after [System] and CD_Version=5 instead of going through HostFile, so the
    // NUL lies near the end of the file.
    const std::pair<const char*, std::string> Nuls[] = {
        {"value", "[Freshlane]\r\nProtocol=ftp" + Byte(0) + "old\r\n"},
        {"section", "[Freshlane" + Byte(0) + "x]\r\nProtocol=http\r\n"},
        {"section start", "[" + Byte(0) + "Freshlane]\r\nProtocol=http\r\n"},
        {"key", "[Freshlane]\r\nProtocol" + Byte(0) + "x=http\r\n"},
        {"key start", "[Freshlane]\r\n" + Byte(0) + "Protocol=http\r\n"},
        {"line start", "[Freshlane]\r\n" + Byte(0) + "[System]\r\nProtocol=http\r\n"},
        {"blanks before", "[Freshlane]\r\nProtocol= ftp " + Byte(0) + " x\r\n"},
        {"many", "[S" + Byte(0) + "]\r\n" + Byte(0) + Byte(0) + "=" + Byte(0) + "\r\nk=" + Byte(0) +
                     "\r\n[Freshlane]\r\nProtocol=" + Byte(0) + "\r\n"},
    };
    for (const auto& [Name, Text] : Nuls)
        Files.push_back({std::string("NUL in ") + Name, "[System]\r\nCD_Version=5\r\n" + Text});

    // In "value of" the value holds Length bytes. In "line of" the whole key line holds Length
    // bytes, because "Protocol=http    " is 17 characters and is followed by Length - 17 x's; for
    // 2048 that is 17 + 2031.
    for (size_t Length : {2046, 2047, 2048, 2049, 65534, 65535, 65536, 65537}) {
        std::string Long(Length, 'x');
        Files.push_back(
            {"value of " + std::to_string(Length), HostFile("[Freshlane]", "Protocol=" + Long)});
        Files.push_back({"line of " + std::to_string(Length),
                         HostFile("[Freshlane]", "Protocol=http    " + Long.substr(17))});
    }
    // Wine finds no name of 65536 characters; from 32767 characters on it may
    // return bytes from beyond the name instead, which nothing should follow.
    for (size_t Length : {2047, 2048, 32766, 65536}) {
        std::string Long(Length, 'x');
        Files.push_back({"section of " + std::to_string(Length),
                         "[" + Long + "]\r\nk=v\r\n" + HostFile("[Freshlane]", "Protocol=http")});
        Files.push_back({"key of " + std::to_string(Length),
                         HostFile("[Freshlane]", Long + "=1\r\nProtocol=http")});
    }

    // The same files in each encoding with a mark.
    size_t Ansi = Files.size();
    for (size_t I = 0; I < Ansi; ++I) {
        std::u16string Units = AnsiToUtf16(Files[I].Bytes);
        // The UTF-8 copy begins with the mark EF BB BF.
        Files.push_back({Files[I].Name + " in UTF-8", "\xEF\xBB\xBF" + AnsiToUtf8(Files[I].Bytes)});
        Files.push_back({Files[I].Name + " in UTF-16LE", Utf16(Units, false)});
        Files.push_back({Files[I].Name + " in UTF-16BE", Utf16(Units, true)});
    }

    // Letters beyond the ANSI code page, in the Unicode encodings only.
    const std::u16string Beyond[] = {
        u"[Fre\u017Fhlane]\r\nProtocol=http\r\n\u0131nitDir=x\r\n",
        u"[Freshlane]\r\n\u0131nitDir=x\r\nInitDir=y\r\nProtocol=ftp\r\n",
        u"[\u00C4]\r\nk=1\r\n[Freshlane]\r\nPROTOCOL=http\r\n",
        u"[Freshlane]\r\n\u3000Protocol=http\r\n\u00A0InitDir=x\r\n",
        u"[Freshlane]\r\n\u2028Protocol=http\r\n\u0085InitDir=x\r\n",
    };
    // These texts are never added as ANSI files, only in the three Unicode encodings. Their names
    // carry the UTF-8 text itself, CR and LF included.
    for (const std::u16string& Text : Beyond) {
        std::string Utf8 = Utf16ToUtf8(Text);
        Files.push_back({"beyond ANSI: " + Utf8 + " in UTF-8", "\xEF\xBB\xBF" + Utf8});
        Files.push_back({"beyond ANSI: " + Utf8 + " in UTF-16LE", Utf16(Text, false)});
        Files.push_back({"beyond ANSI: " + Utf8 + " in UTF-16BE", Utf16(Text, true)});
    }
    // A UTF-8 character cut short: by the file's end, or by bytes that do not
    // go on with it, which Wine reads differently.
    const std::pair<const char*, const char*> Cut[] = {
        {"at the end", "Protocol=http\xE2"},
        {"with one byte at the end", "Protocol=http\xE2\x82"},
        {"of four bytes at the end", "Protocol=http\xF0\x9F\x98"},
        {"before a last byte", "Protocol=http\xE2x"},
        {"before the last two bytes", "Protocol=http\xF0"
                                      "ab"},
        {"before two bytes", "Protocol=http\xE2]]"},
        {"before more", "Protocol=http\xE2\x41\x42\x43"},
        {"in a header", "[Fresh\xE2]\nProtocol=http"},
        {"at the end of a header", "Protocol=http\n[x\xE2]"},
    };
    // Each cut text ends a marked UTF-8 file with LF endings, so the broken character falls inside
    // or after the Freshlane section.
    for (const auto& [Name, Text] : Cut)
        Files.push_back({std::string("UTF-8 cut ") + Name,
                         std::string("\xEF\xBB\xBF[System]\nCD_Version=5\n[Freshlane]\n") + Text});
    // The first two files hold only a mark and no units. The third leaves an odd byte count after
    // complete UTF-16BE text.
    Files.push_back({"UTF-16BE mark alone", "\xFE\xFF"});
    Files.push_back({"UTF-16LE mark alone", "\xFF\xFE"});
    Files.push_back(
        {"UTF-16BE with a stray byte", Utf16(u"[Freshlane]\r\nProtocol=http\r\n", true) + "x"});
}

} // namespace

// An empty folder name, or one that is not a directory, skips the samples without throwing, since
// is_directory reports errors through Error. Paths are sorted because directory order is not
// fixed, which keeps the corpus order the same from run to run.
std::vector<TCorpusFile> BuildWineCorpus(const std::string& SamplesFolder) {
    std::vector<TCorpusFile> Files;
    std::error_code Error;
    if (!SamplesFolder.empty() && std::filesystem::is_directory(SamplesFolder, Error)) {
        std::vector<std::filesystem::path> Paths;
        for (const auto& Entry : std::filesystem::directory_iterator(SamplesFolder))
            if (Entry.is_regular_file())
                Paths.push_back(Entry.path());
        std::sort(Paths.begin(), Paths.end());
        for (const auto& Path : Paths)
            Files.push_back({"sample " + Path.filename().string(), ReadBytes(Path.string())});
    }
    AddGenerated(Files);
    return Files;
}

// Gives 13 spellings that append a tail to Folder, then 6 that replace Folder's first two
// characters with a device or long-path prefix. Folder needs at least two characters, its drive
// such as "C:", or substr throws std::out_of_range.
std::vector<std::string> PathSpellings(const std::string& Folder) {
    std::vector<std::string> Spellings;
    for (const char* Tail :
         {"\\Halvora\\Parmolet.ini", "\\Halvora.\\Parmolet.ini", "\\Halvora..\\Parmolet.ini",
          "\\Halvora\\Parmolet.ini.", "\\Halvora\\Parmolet.ini. .", "\\Halvora\\Parmolet.ini  ",
          "\\HALVORA\\parmolet.INI", "/Halvora//Parmolet.ini", "\\Halvora\\x\\..\\Parmolet.ini",
          "\\Halvora\\x\\...\\Parmolet.ini", "\\Halvora \\Parmolet.ini",
          "\\Halvora. .\\Parmolet.ini", "\\Halvora\\Parmolet"})
        Spellings.push_back(Folder + Tail);
    // For Folder "C:\t", Rest is "\t\Halvora\Parmolet.ini" and the first prefixed spelling is
    // "\\?\C:\t\Halvora\Parmolet.ini".
    std::string Rest = Folder.substr(2) + "\\Halvora\\Parmolet.ini";
    for (const char* Head : {"\\\\?\\C:", "\\\\.\\C:", "//?/c:", "\\\\?\\UNC\\server\\share",
                             "\\??\\C:", "\\\\?\\C:\\..\\.."})
        Spellings.push_back(Head + Rest);
    return Spellings;
}
