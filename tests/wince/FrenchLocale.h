#pragma once
// Puts the session's locale (LC_ALL=fr_FR.UTF-8 under CTest) in effect for the C library, so that
// a number reader or writer that consulted the locale would see ',' as the decimal separator.

#include <gtest/gtest.h>

#include <clocale>

namespace qel::test {

class FrenchLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "");
    if (*std::localeconv()->decimal_point != ',') std::setlocale(LC_ALL, "fr_FR.UTF-8");
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the French locale is not installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

}  // namespace qel::test
