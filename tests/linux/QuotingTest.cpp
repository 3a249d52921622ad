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

} // namespace
