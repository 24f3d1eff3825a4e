#include "app/view_main_window.h"

#include <string>

#include "app/program_info.h"

namespace veldor {

using finalcut::FKey;
using finalcut::FPoint;

void TDefaultStatusLine::draw() {
  const auto& colors = getColorTheme();
  print() << FPoint{1, 1};
  setColor(colors->statusbar_fg, colors->statusbar_bg);
  print(' ');
  setColor(colors->statusbar_hotkey_fg, colors->statusbar_hotkey_bg);
  print("Alt-X");
  setColor(colors->statusbar_fg, colors->statusbar_bg);
  const finalcut::FString rest{" Exit"};
  print(rest);
  const auto used = 1 + 5 + rest.getLength();
  for (auto column = used; column < getWidth(); ++column) print(' ');
}

TMainWindow::TMainWindow(finalcut::FWidget* parent, TProgramState& state)
    : TTvDialog{"", {0, 0, 80, 23}, parent},
      state_(state),
      aboutItem_{finalcut::FString{std::string("Veldor by ") + kCredit}, &topLine_},
      binder_(state.Commands) {
  setTitlebarButtonVisibility(false);
  setResizeable(false);
  placed_ = true;

  // F10 belongs to the top-row line's item, not to the menu bar.
  topLine_.delAccelerator();
  aboutItem_.addAccelerator(FKey::F10);
  aboutItem_.addCallback("clicked", [this] { Issue(cmAbout); });
  exitKey_.addCallback("activate", [this] { Issue(cmQuit); });

  AddButton(add_, cmAdd, {65, 1, 78, 3});
  AddButton(edit_, cmEdit, {65, 3, 78, 5});
  AddButton(remove_, cmRemove, {65, 5, 78, 7});
  AddButton(reload_, cmReload, {65, 7, 78, 9});
  AddButton(save_, cmSave, {65, 9, 78, 11});
  AddButton(dummy_, cmDummy, {65, 11, 78, 13});
  AddButton(install_, cmInstall, {65, 14, 78, 16});
  AddButton(deinstall_, cmDeinstall, {65, 16, 78, 18});
  AddButton(options_, cmOptions, {65, 18, 78, 20});
  AddButton(exit_, cmQuit, {65, 20, 78, 22});

  PlaceList(primaryList_, {3, 2, 62, 15});
  primaryList_.SetLabel("Primary partitiontable");
  PlaceList(bootList_, {3, 17, 62, 21});
  bootList_.SetLabel("Boottable");
  primaryList_.addCallback("row-changed", [this] { StoreFocus(primaryList_, state_.PrimaryList); });
  bootList_.addCallback("row-changed", [this] { StoreFocus(bootList_, state_.BootList); });

  ShowLists();
}

void TMainWindow::AddButton(finalcut::FButton& button, TCommand command, const TTvRect& bounds) {
  PlaceButton(button, bounds);
  binder_.Bind(command, button);
  button.addCallback("clicked", [this, command] { Issue(command); });
}

void TMainWindow::ShowLists() {
  ShowLines(primaryList_, state_.PrimaryList);
  ShowLines(bootList_, state_.BootList);
}

void TMainWindow::setPos(const FPoint& p, bool adjust) {
  if (!placed_) TTvDialog::setPos(p, adjust);
}

void TMainWindow::Issue(TCommand command) {
  StoreFocus(primaryList_, state_.PrimaryList);
  StoreFocus(bootList_, state_.BootList);
  if (OnCommand) OnCommand(command);
}

}  // namespace veldor
