#include "text/number_entry.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

TEST(ConvertNumber, AcceptsDecimalAndDollarHex) {
  struct Case {
    const char* text;
    int32_t value;
  };
  for (const Case& c :
       {Case{"0", 0}, Case{"42", 42}, Case{"   42", 42}, Case{"+7", 7}, Case{"-5", -5},
        Case{"  -5", -5}, Case{"$1F", 31}, Case{"$1f", 31}, Case{"-$10", -16},
        Case{"2147483647", 2147483647}, Case{"$7FFFFFFF", 2147483647}, Case{"$FFFFFFFF", -1},
        Case{"$80000000", INT32_MIN}, Case{"007", 7}, Case{"$0000000A", 10}}) {
    const auto v = ConvertNumber(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
    EXPECT_EQ(NumberFault(c.text), TNumberFault::None) << c.text;
  }
}

TEST(ConvertNumber, RefusesEverythingElse) {
  for (const char* text :
       {"",    " ",   "+",   "-",   "$",   "-$",         "5 ",         "5x",          "1F",
        "0Bh", "bh",  "1Gh", "FFh", "$1G", "$123456789", "2147483648", "99999999999", "- 5",
        "+-5", "$ 1", "1,5", "\t5"}) {
    EXPECT_FALSE(ConvertNumber(text).has_value()) << "'" << text << "'";
    EXPECT_NE(NumberFault(text), TNumberFault::None) << "'" << text << "'";
  }
}

TEST(NumberFault, TellsANumberTooLargeToHoldFromNoNumber) {
  struct Case {
    const char* text;
    TNumberFault fault;
  };
  for (const Case& c :
       {Case{"2147483648", TNumberFault::TooLarge}, Case{"  99999999999", TNumberFault::TooLarge},
        Case{"-99999999999", TNumberFault::TooLarge}, Case{"$123456789", TNumberFault::TooLarge},
        Case{"-$123456789", TNumberFault::TooLarge}, Case{"99999999999x", TNumberFault::NotANumber},
        Case{"$12345678G", TNumberFault::NotANumber}, Case{"2147483648 ", TNumberFault::NotANumber},
        Case{"1F", TNumberFault::NotANumber}, Case{"", TNumberFault::NotANumber},
        Case{"$", TNumberFault::NotANumber}, Case{"-", TNumberFault::NotANumber}}) {
    EXPECT_EQ(NumberFault(c.text), c.fault) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace veldor
