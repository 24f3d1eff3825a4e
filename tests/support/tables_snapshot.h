// The tables as they are at one moment, for tests that check that a refused or cancelled step
// left them alone: both images and the upper list's lines.
#pragma once

#include <gtest/gtest.h>

#include "app/table_model.h"
#include "app/tables.h"

namespace veldor::testing {

class TTablesSnapshot {
 public:
  explicit TTablesSnapshot(const TTables& tables)
      : masterBoot_(tables.MasterBoot()),
        manager_(tables.Manager()),
        lines_(PrimaryLines(tables.Model())) {}

  // Whether `tables` still hold the same images and lines; the failure names what changed.
  ::testing::AssertionResult Unchanged(const TTables& tables) const {
    if (!(tables.MasterBoot() == masterBoot_))
      return ::testing::AssertionFailure() << "sector 1 changed";
    if (!(tables.Manager() == manager_))
      return ::testing::AssertionFailure() << "the boot manager's sectors changed";
    if (PrimaryLines(tables.Model()) != lines_)
      return ::testing::AssertionFailure() << "the upper list changed";
    return ::testing::AssertionSuccess();
  }

 private:
  TMasterBoot masterBoot_;
  TManagerImage manager_;
  TLineList lines_;
};

}  // namespace veldor::testing
