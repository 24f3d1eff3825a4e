// The install dialog on the screen: the two lists, the two move buttons, "Save old table",
// Cancel and Ok. What the buttons do is TInstallBehaviour's.
#include "app/dialog_views.h"
#include "app/install.h"
#include "app/view_toolkit.h"

namespace veldor {

TCommand ExecInstallDialog(TUiContext& ui) {
  TInstallBehaviour behaviour(ui.State, ui.Prompts);

  TTvModal dialog{"Install Ornika-Bootmanager", {0, 5, 80, 17}, ui.Parent};
  // Declared in the order of insertion, which is the Tab order.
  TTitledListBox bootSlotList{&dialog};
  TTitledListBox chosenList{&dialog};
  finalcut::FButton moveRight{TvText("~>~ Move >"), &dialog};
  finalcut::FButton moveLeft{TvText("~<~ Move <"), &dialog};
  finalcut::FCheckBox saveOldTable{"Save old table", &dialog};
  finalcut::FButton cancel{TvText("~C~ancel"), &dialog};
  finalcut::FButton ok{TvText("~O~k"), &dialog};

  // Each list carries its label in its frame: the row above a list belongs to the list.
  TTvDialog::PlaceList(bootSlotList, {3, 3, 33, 7});
  bootSlotList.SetLabel("Original boottable");
  TTvDialog::PlaceList(chosenList, {47, 3, 77, 7});
  chosenList.SetLabel("New primary boottable");
  TTvDialog::PlaceButton(moveRight, {34, 3, 46, 5});
  TTvDialog::PlaceButton(moveLeft, {34, 5, 46, 7});
  TTvDialog::Place(saveOldTable, {3, 8, 23, 9});
  saveOldTable.setChecked(behaviour.SaveOldTable);
  TTvDialog::PlaceButton(cancel, {67, 9, 77, 11});
  TTvDialog::PlaceButton(ok, {57, 9, 67, 11});

  auto show = [&] {
    ShowLines(bootSlotList, behaviour.BootSlotList);
    ShowLines(chosenList, behaviour.ChosenList);
  };
  auto take = [&] {
    StoreFocus(bootSlotList, behaviour.BootSlotList);
    StoreFocus(chosenList, behaviour.ChosenList);
    behaviour.SaveOldTable = saveOldTable.isChecked();
  };
  moveRight.addCallback("clicked", [&] {
    take();
    behaviour.MoveRight();
    show();
  });
  moveLeft.addCallback("clicked", [&] {
    take();
    behaviour.MoveLeft();
    show();
  });
  ok.addCallback("clicked", [&] {
    take();
    if (behaviour.Ok() == TInstallOutcome::Close) dialog.EndModal(cmOK);
  });
  cancel.addCallback("clicked", [&] { dialog.EndModal(cmCancel); });
  show();

  const TCommand result = RunDialog(dialog, &bootSlotList);
  behaviour.Close();
  return result;
}

}  // namespace veldor
