// The Options dialog on the screen: the autoboot seconds, thruboot, OK (which sends the Save
// command and is greyed while Save is disabled), Cancel and the twelve default-entry items.
// What OK does is TOptionsBehaviour's.
#include <vector>

#include "app/dialog_views.h"
#include "app/options.h"
#include "app/text_wrap.h"
#include "app/view_toolkit.h"

namespace veldor {
namespace {

using finalcut::FKey;
using finalcut::FString;

// Alt-X and F10 belong to the status lines; while this dialog runs they only close it.
class TOptionsDialog final : public TTvModal {
 public:
  TOptionsDialog(TOptionsBehaviour& behaviour, finalcut::FWidget* parent)
      : TTvModal{"Options", {10, 1, 65, 22}, parent}, behaviour_(behaviour) {
    addAccelerator(FKey::Meta_x);
    addAccelerator(FKey::F10);
  }

  void Forward(TCommand command) {
    if (const auto result = behaviour_.HandleCommand(command)) EndModal(*result);
  }

 protected:
  void onAccel(finalcut::FAccelEvent* ev) override {
    ev->accept();
    Forward(cmQuit);
  }

 private:
  TOptionsBehaviour& behaviour_;
};

}  // namespace

TCommand ExecOptionsDialog(TUiContext& ui) {
  TOptionsBehaviour behaviour(ui.State, ui.Prompts);

  TOptionsDialog dialog{behaviour, ui.Parent};
  // Declared in the order of insertion, which is the Tab order.
  TInputLine autoboot{&dialog};
  finalcut::FLabel autobootBefore{"Autoboot after", &dialog};
  finalcut::FLabel autobootAfter{"seconds", &dialog};
  finalcut::FCheckBox thruboot{"Thruboot Option", &dialog};
  finalcut::FButton ok{"OK", &dialog};
  finalcut::FButton cancel{"Cancel", &dialog};
  // The label of the items stands in the group's frame: the row above the items belongs to
  // the group.
  finalcut::FButtonGroup entries{"Default Bootpartition", &dialog};

  TTvDialog::Place(autoboot, {16, 2, 20, 3});
  autoboot.unsetShadow();
  autoboot.setMaxLength(kAutobootTextLimit);
  autoboot.setText(FString{Utf8ToWide(behaviour.AutobootText)});
  TTvDialog::PlaceText(autobootBefore, {2, 2, 16, 3});
  TTvDialog::PlaceText(autobootAfter, {20, 2, 27, 3});
  // The box of a check box starts one column in, as the items of a cluster do.
  TTvDialog::Place(thruboot, {3, 18, 23, 19});
  thruboot.setChecked(behaviour.Thruboot);
  TTvDialog::PlaceButton(ok, {43, 2, 53, 4});
  TTvDialog::PlaceButton(cancel, {43, 4, 53, 6});

  // The items fill rows 5 to 16 from column 2; the group's frame lies around them.
  TTvDialog::Place(entries, {1, 4, 43, 18});
  std::vector<finalcut::FRadioButton*> items;
  for (int j = 0; j < kDefaultEntryItems; ++j) {
    auto* item =
        new finalcut::FRadioButton{FString{Utf8ToWide(behaviour.EntryItemText(j))}, &entries};
    item->setGeometry(finalcut::FPoint{1, 1 + j}, finalcut::FSize{40, 1});
    items.push_back(item);
  }
  // A stored default of 12 or more marks no item.
  for (auto* item : items) item->setChecked(false);
  if (behaviour.DefaultEntry >= 0 && behaviour.DefaultEntry < kDefaultEntryItems)
    items[static_cast<size_t>(behaviour.DefaultEntry)]->setChecked();

  TCommandBinder binder{ui.State.Commands};
  binder.Bind(cmSave, ok);

  auto store = [&] {
    behaviour.AutobootText = WideToUtf8(autoboot.getText().toWString());
    behaviour.Thruboot = thruboot.isChecked();
    for (size_t j = 0; j < items.size(); ++j)
      if (items[j]->isChecked()) behaviour.DefaultEntry = static_cast<int>(j);
  };
  auto pressOk = [&] {
    store();
    dialog.Forward(cmSave);
  };
  ok.addCallback("clicked", pressOk);
  // Enter in the autoboot line presses the default button, OK, which does nothing while Save
  // is disabled.
  autoboot.addCallback("activate", pressOk);
  cancel.addCallback("clicked", [&] { dialog.EndModal(cmCancel); });

  return RunDialog(dialog, &autoboot);
}

}  // namespace veldor
