// Names shown quoted: what each name becomes, and that a shell reads the
// quoted form back as the name's own bytes.
#include "platform/text/Quoting.h"
#include "tests/linux/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The bytes that bash's printf '%s' gives for Quoted, a word of its command line.
std::string ReadBackByShell(const std::string& Quoted) {
    TTempDir Dir;
    WriteBytes(Dir.File("word"), "printf '%s' " + Quoted);
    std::string Command = "bash " + Dir.File("word") + " > " + Dir.File("out");
    EXPECT_EQ(std::system(Command.c_str()), 0) << Quoted;
    return ReadBytes(Dir.File("out"));
}

TEST(Quoting, AsLsQuotesAndAShellReadsBack) {
    struct TCase {
        std::string Name;
        std::string Quoted;
        bool Utf8;
    };
    for (const TCase& Case : std::vector<TCase>{
             {"/home/u/.wine", "/home/u/.wine", true},
             {"Program Files", "Program Files", true},
             {"caf\xc3\xa9", "caf\xc3\xa9", true},
             {"", "", true},
             {"a\nb", "'a'$'\\n''b'", true},
             {"x\x1b[31m", "'x'$'\\033''[31m'", true},
             {"\x1b]0;t\a", "$'\\033'']0;t'$'\\a'", true},
             {"tab\there", "'tab'$'\\t''here'", true},
             {"it's\n", "'it'\\''s'$'\\n'", true},
             {"del\x7f", "'del'$'\\177'", true},
             {"c1\xc2\x9b", "'c1'$'\\302\\233'", true},
             {"caf\xe9", "'caf'$'\\351'", false},
             {"\xff\xfe", "$'\\377\\376'", false},
             {"over\xc0\xaf", "'over'$'\\300\\257'", false},
             {"sur\xed\xa0\x80", "'sur'$'\\355\\240\\200'", false},
             {"cut\xe2\x82", "'cut'$'\\342\\202'", false},
         }) {
        EXPECT_EQ(IsValidUtf8(Case.Name), Case.Utf8) << Case.Quoted;
        EXPECT_EQ(QuotedName(Case.Name), Case.Quoted) << Case.Quoted;
        if (Case.Quoted != Case.Name) {
            EXPECT_EQ(ReadBackByShell(Case.Quoted), Case.Name) << Case.Quoted;
        }
    }
}

// What a message quotes is cut to a length a terminal shows: a name up to
// the bound whole, a longer one by its start and end, never inside a
// character, the bytes left out counted.
TEST(Quoting, MessagesShowALongNameByItsEnds) {
    const std::string Head(ShownNameBytes / 4 * 3, 'h'), Tail(ShownNameBytes / 4, 't');
    const std::string Euro = "\xe2\x82\xac";
    struct TCase {
        std::string Name;
        std::string Shown;
    };
    for (const TCase& Case : std::vector<TCase>{
             {"/home/u/.wine", "/home/u/.wine"},
             {std::string(ShownNameBytes, 'a'), std::string(ShownNameBytes, 'a')},
             {Head + "m" + Tail, Head + "[...1 bytes...]" + Tail},
             {Head + std::string(120000, 'm') + Tail, Head + "[...120000 bytes...]" + Tail},
             // A character across either cut is left out whole.
             {Head.substr(1) + Euro + "mm" + Euro + Tail.substr(1),
              Head.substr(1) + "[..." + std::to_string(Euro.size() * 2 + 2) + " bytes...]" +
                  Tail.substr(1)},
             // Each part is quoted as a name is.
             {"\x1b" + Head + std::string(100, 'm') + Tail + "\n",
              "$'\\033''" + Head.substr(1) + "'[...102 bytes...]'" + Tail.substr(1) + "'$'\\n'"},
         }) {
        std::string Shown = ShownName(Case.Name);
        EXPECT_EQ(Shown, Case.Shown) << Case.Name.size();
        EXPECT_LE(Shown.size(), ShownNameBytes + 64);
    }
}

} // namespace
