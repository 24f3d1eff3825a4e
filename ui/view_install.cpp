// The install dialog on the screen: the two lists, the two move buttons, "Save old table",
// Cancel and Ok. What the buttons do is TInstallBehaviour's.
#include "app/install.h"
#include "ui/dialog_views.h"
#include "ui/help_texts.h"

namespace veldor::ui {

TCommand ExecInstallDialog(TViewContext& ui) {
  TInstallBehaviour behaviour(ui.State, ui.Prompts);

  TDialog dialog{{0, 5, 80, 17}, L"Install Ornika-Bootmanager"};
  // In the order of insertion, which is the Tab order; each list's scroll bar stands in the
  // column the layout gives it and shows only when the lines do not fit.
  TListBox bootSlotList{{3, 3, 33, 7}, TRect{33, 3, 34, 7}};
  TListBox chosenList{{47, 3, 77, 7}, TRect{76, 3, 77, 7}};
  TButton moveRight{{34, 3, 46, 5}, L"~>~ Move >"};
  TButton moveLeft{{34, 5, 46, 7}, L"~<~ Move <"};
  TCheckBoxes saveOldTable{{3, 8, 23, 9}, {L"Save old table"}};
  TButton cancel{{67, 9, 77, 11}, L"~C~ancel"};
  TButton ok{{57, 9, 67, 11}, L"~O~k"};
  TStaticText leftTitle{{3, 2, 21, 3}, L"Original boottable"};
  TStaticText rightTitle{{47, 2, 68, 3}, L"New primary boottable"};
  for (TView* v :
       std::initializer_list<TView*>{&bootSlotList, &chosenList, &moveRight, &moveLeft,
                                     &saveOldTable, &cancel, &ok, &leftTitle, &rightTitle})
    dialog.Insert(*v);
  saveOldTable.SetChecked(0, behaviour.SaveOldTable);

  auto show = [&] {
    ShowLines(bootSlotList, behaviour.BootSlotList);
    ShowLines(chosenList, behaviour.ChosenList);
  };
  auto take = [&] {
    StoreFocus(bootSlotList, behaviour.BootSlotList);
    StoreFocus(chosenList, behaviour.ChosenList);
    behaviour.SaveOldTable = saveOldTable.Checked(0);
  };
  moveRight.OnPress = [&] {
    take();
    behaviour.MoveRight();
    show();
  };
  moveLeft.OnPress = [&] {
    take();
    behaviour.MoveLeft();
    show();
  };
  ok.OnPress = [&] {
    take();
    if (behaviour.Ok() == TDialogOutcome::Close) dialog.End(cmOK);
  };
  cancel.OnPress = [&] {
    take();
    if (behaviour.MayCancel()) dialog.End(cmCancel);
  };
  dialog.OnCancel = cancel.OnPress;
  dialog.Help = help::kInstall;
  show();
  dialog.Focus(bootSlotList);

  const TCommand result = ui.Program.Execute(dialog);
  behaviour.Close();
  return result;
}

}  // namespace veldor::ui
