// CommaLocale: a GoogleTest fixture for the Windows suites that sets the C
// run time's locale to one with a decimal comma (German, code page 1252) for
// the test, as a host process may, and back to "C" afterwards. Tests under
// it prove that numbers are written without the locale.
#pragma once

#include <gtest/gtest.h>

#include <clocale>

namespace testutil {

class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_ALL, "German_Germany.1252"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "a locale with a decimal comma";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

}  // namespace testutil
