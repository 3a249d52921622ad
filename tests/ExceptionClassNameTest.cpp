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
    EXPECT_EQ(ExceptionClassName(EPlain()), "(anonymous namespace)::EPlain");
}

} // namespace
