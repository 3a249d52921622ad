/*
 * Checks the class names ExceptionClassName reports for the library's own exceptions, for standard
 * ones and for a class local to this test. It also checks the two parts of the unexpected-error
 * text: the heading sentence that names the class and module, and WithFinalPeriod, which ends some
 * messages with a period.
 */
#include "platform/registry/Registry.h"
#include "platform/system/SysUtils.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct EPlain : std::exception {};

TEST(ExceptionClassName, NamesTheClassAsTheSourceSpellsIt) {
    EXPECT_EQ(ExceptionClassName(ERegistryException("x")), "ERegistryException");
    EXPECT_EQ(ExceptionClassName(Exception("x")), "Exception");
    EXPECT_EQ(ExceptionClassName(std::runtime_error("x")), "std::runtime_error");
    EXPECT_EQ(ExceptionClassName(std::exception()), "std::exception");
    // The class local to this test is reported with its anonymous-namespace qualifier, as part of
    // its full name.
    EXPECT_EQ(ExceptionClassName(EPlain()), "(anonymous namespace)::EPlain");
}

TEST(UnexpectedError, HeadingAndFinalPeriod) {
    EXPECT_EQ(UnexpectedErrorHeading("ERegistryException"),
              "Exception ERegistryException in module flprotocol.");
    struct TCase {
        const char* Message;
        const char* Shown;
    };
    // A period follows every character that sorts after it.
    for (const TCase& Case : {
             // Traced through these cases, the cut-off lies between '.' (0x2E) and '/' (0x2F).
             // '.', a quote and '-' are left bare, while '/', '0', letters and the byte 0xE9 get a
             // period; empty text stays empty.
             TCase{"Unable to write to C:\\Host\\Parmolet.ini",
                   "Unable to write to C:\\Host\\Parmolet.ini."},
             TCase{"Invalid data type for 'ServerPath'", "Invalid data type for 'ServerPath'"},
             TCase{"Done.", "Done."},
             TCase{"Wait -", "Wait -"},
             TCase{"Path /", "Path /."},
             TCase{"Count 0", "Count 0."},
             TCase{"caf\xE9", "caf\xE9."},
             TCase{"", ""},
         })
        EXPECT_EQ(WithFinalPeriod(Case.Message), Case.Shown) << Case.Message;
}

} // namespace
