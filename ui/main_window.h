// The main window: the column of ten buttons and the two lists with their labels, filling the
// desktop. It shows the program state and forwards every command (its buttons, F10 and Alt-X)
// to whoever runs it; it decides nothing.
#pragma once

#include <functional>

#include "app/actions.h"
#include "app/program_state.h"
#include "ui/views.h"

namespace veldor::ui {

class TMainWindow final : public TDialog {
 public:
  explicit TMainWindow(TProgramState& state);

  // Receives every command the window issues.
  std::function<void(TAction)> OnCommand;

  // Shows both lists as the tables of the program state hold them now; called before each
  // redraw. A list whose lines and focus are as shown is left as it is, scrolled as it was.
  void ShowLists();
  void Refresh() override { ShowLists(); }

  const TListBox& PrimaryList() const { return primaryList_; }
  const TListBox& BootList() const { return bootList_; }

 private:
  void Issue(TAction action);

  TProgramState& state_;
  // In the order of insertion, which is the Tab order.
  TButton add_{{65, 1, 78, 3}, L"~A~dd"};
  TButton edit_{{65, 3, 78, 5}, L"~E~dit"};
  TButton remove_{{65, 5, 78, 7}, L"~R~emove"};
  TButton reload_{{65, 7, 78, 9}, L"Re~l~oad"};
  TButton save_{{65, 9, 78, 11}, L"~S~ave"};
  TButton dummy_{{65, 11, 78, 13}, L"~D~ummy"};
  TButton install_{{65, 14, 78, 16}, L"~I~nstall"};
  TButton deinstall_{{65, 16, 78, 18}, L"DeIns~t~all"};
  TButton options_{{65, 18, 78, 20}, L"~O~ptions"};
  TButton exit_{{65, 20, 78, 22}, L"E~x~it"};
  // Each list's scroll bar stands in column 62, shown only when its lines do not fit.
  TListBox primaryList_{{3, 2, 62, 15}, TRect{62, 2, 63, 15}};
  TLabel primaryLabel_{{2, 1, 25, 2}, L"Primary partitiontable", &primaryList_};
  TListBox bootList_{{3, 17, 62, 21}, TRect{62, 17, 63, 21}};
  TLabel bootLabel_{{2, 16, 12, 17}, L"Boottable", &bootList_};
};

}  // namespace veldor::ui
