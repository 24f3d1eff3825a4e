// The overview dialog on the screen, in add mode ("Add partition...") and in dummy mode
// ("Dummy partitions..."): the geometry line, the list of areas and the Ok, Add or Tag, and
// Cancel buttons. What the buttons do is TOverviewBehaviour's.
#include "app/overview.h"
#include "ui/dialog_views.h"
#include "ui/help_texts.h"

namespace veldor::ui {

TCommand ExecOverviewDialog(TViewContext& ui, TPartitionMode mode) {
  // The area map is built, and in dummy mode the old dummies removed, before the dialog shows.
  TOverviewBehaviour behaviour(ui.State, ui.Prompts, mode);
  const bool add = behaviour.Mode() == TPartitionMode::Add;

  TDialog dialog{{6, 1, 74, 22}, add ? L"Add partition..." : L"Dummy partitions..."};
  // In the order of insertion, which is the Tab order.
  TStaticText geometry{{2, 1, 66, 2}, Wide(behaviour.GeometryText())};
  TListBox areas{{2, 4, 52, 20}, TRect{52, 4, 53, 20}};
  TLabel label{{1, 3, 20, 4}, L"partition overview", &areas};
  TButton ok{{54, 4, 66, 6}, L"~O~k", true};
  TButton action{{54, 6, 66, 8}, add ? L"~A~dd" : L"~T~ag"};
  TButton cancel{{54, 8, 66, 10}, L"~C~ancel"};
  for (TView* v : std::initializer_list<TView*>{&geometry, &areas, &label, &ok, &action, &cancel})
    dialog.Insert(*v);

  auto take = [&] { StoreFocus(areas, behaviour.AreaList); };
  auto show = [&] { ShowLines(areas, behaviour.AreaList); };
  // Enter in the list presses the default button, Ok.
  ok.OnPress = [&] {
    take();
    if (behaviour.Ok() == TDialogOutcome::Close)
      dialog.End(cmOK);
    else
      show();
  };
  action.OnPress = [&] {
    take();
    if (add)
      behaviour.Add();
    else
      behaviour.Tag();
    show();
    dialog.Focus(areas);
  };
  cancel.OnPress = [&dialog] { dialog.End(cmCancel); };
  dialog.Help = add ? help::kAddPartition : help::kDummyPartitions;
  show();
  dialog.Focus(areas);
  return ui.Program.Execute(dialog);
}

}  // namespace veldor::ui
