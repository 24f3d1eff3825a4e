// The main window's lists: rendered from the tables at each redraw, with the focus the program
// state keeps.
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text_wrap.h"
#include "trackzero/templates.h"

namespace veldor::ui {
namespace {

// Sets the two fields these tests need and leaves the others at their defaults. Sizes are in
// sectors of 512 bytes, so 2048 shows as 1024 KB.
TPartitionEntry Entry(uint8_t type, uint32_t sectors) {
  TPartitionEntry e;
  e.SysType = type;
  e.SectorCount = sectors;
  return e;
}

struct MainWindowTest : ::testing::Test {
  MainWindowTest() {
    state.Installed = true;
    state.Tables.Load(MasterBootTemplate(), ManagerTemplate());
    state.Tables.TakeModel(true);
    state.Tables.AppendPrimaryRow(Entry(0x06, 2048));
    // Rows count from 1. The entry is passed back unchanged and only the name is new; the second
    // row gets none and is listed as NONAME.
    state.Tables.EditPrimaryEntry(1, state.Tables.PrimaryRow(1).Entry, "DOS");
    state.Tables.AppendPrimaryRow(Entry(0x83, 4096));
  }

  TProgramState state;
};

TEST_F(MainWindowTest, TheListsShowTheTablesAsTheyAreAtTheRedraw) {
  TMainWindow window{state};
  ASSERT_EQ(window.PrimaryList().Count(), 2);
  EXPECT_EQ(window.PrimaryList().Lines()[0], Cp437ToWide("      1024 KB BIGDOS AS DOS"));
  state.Tables.RemovePrimaryRow(1);
  state.Tables.SetBootSlot(3, Entry(0x07, 8192));
  // The window takes up the changed tables here. Row 2 has become the first line, and boot slot 3
  // is line index 2.
  window.Refresh();
  ASSERT_EQ(window.PrimaryList().Count(), 1);
  EXPECT_EQ(window.PrimaryList().Lines()[0], Cp437ToWide("      2048 KB Linux AS NONAME"));
  EXPECT_EQ(window.BootList().Lines()[2], Cp437ToWide(BootSlotLine(Entry(0x07, 8192))));
}

TEST_F(MainWindowTest, AFocusPastTheLastLineMovesToItAndAFocusThatFitsStays) {
  TMainWindow window{state};
  // With two lines the last index is 1, so 5 is pulled back to it.
  state.PrimaryList.Focused = 5;
  state.BootList.Focused = 2;
  window.Refresh();
  EXPECT_EQ(window.PrimaryList().FocusedLine(), 1);
  EXPECT_EQ(window.BootList().FocusedLine(), 2);
}

}  // namespace
}  // namespace veldor::ui
