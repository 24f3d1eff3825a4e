// The boot manager's error screen as its tests expect it: the message on row 12 from column 16
// and the request for a key below it, everything else blank.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/boot/test_bios.h"

namespace veldor::boot_test {

inline const std::string kNoLoader = " Bootstraploader des Betriebssystems nicht ladbar!";
inline const std::string kDiskProblem = "  FD/HD-Probleme : Bootvorgang wurde abgebrochen!   ";
inline const std::string kPressKey =
    "             weiter -> Taste dr\x81"
    "cken ";

inline void ExpectErrorScreen(const TestBios& bios, const std::string& message) {
  for (int row = 0; row < TestBios::kRows; ++row) {
    std::string expected(80, ' ');
    if (row == 11) expected.replace(15, message.size(), message);
    if (row == 12) expected.replace(15, kPressKey.size(), kPressKey);
    EXPECT_EQ(bios.Row(row), expected) << "row " << row;
  }
}

}  // namespace veldor::boot_test
