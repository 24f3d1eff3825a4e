// The Options dialog on the screen: the autoboot seconds, thruboot, OK (which sends the Save
// command and is greyed while Save is disabled), Cancel and the twelve default-entry items.
// What OK does is TOptionsBehaviour's.
#include <vector>

#include "app/options.h"
#include "ui/dialog_views.h"
#include "ui/help_texts.h"

namespace veldor::ui {

TCommand ExecOptionsDialog(TViewContext& ui) {
  TOptionsBehaviour behaviour(ui.State, ui.Prompts);

  TDialog dialog{{10, 1, 65, 22}, L"Options"};
  std::vector<std::wstring> items;
  for (int j = 0; j < kDefaultEntryItems; ++j) items.push_back(Wide(behaviour.EntryItemText(j)));
  // In the order of insertion, which is the Tab order.
  TInputLine autoboot{{16, 2, 20, 3}, kAutobootTextLimit};
  TStaticText autobootBefore{{2, 2, 16, 3}, L"Autoboot after"};
  TStaticText autobootAfter{{20, 2, 27, 3}, L"seconds"};
  TCheckBoxes thruboot{{2, 18, 23, 19}, {L"Thruboot Option"}};
  TButton ok{{43, 2, 53, 4}, L"OK", true};
  TButton cancel{{43, 4, 53, 6}, L"Cancel"};
  TRadioButtons entries{{2, 5, 42, 17}, items};
  TLabel entriesLabel{{2, 4, 24, 5}, L"Default Bootpartition", &entries};
  for (TView* v : std::initializer_list<TView*>{&autoboot, &autobootBefore, &autobootAfter,
                                                &thruboot, &ok, &cancel, &entries, &entriesLabel})
    dialog.Insert(*v);
  autoboot.SetText(Wide(behaviour.AutobootText));
  thruboot.SetChecked(0, behaviour.Thruboot);
  // A stored default of 12 or more marks no item.
  entries.SetValue(behaviour.DefaultEntry >= 0 && behaviour.DefaultEntry < kDefaultEntryItems
                       ? behaviour.DefaultEntry
                       : -1);
  // OK sends Save: it can be pressed only while Save is enabled.
  ok.Bind([&commands = ui.State.Commands] { return commands.IsEnabled(TAction::Save); });

  auto forward = [&](TAction command) {
    if (const auto result = behaviour.HandleCommand(command)) dialog.End(CommandOf(*result));
  };
  ok.OnPress = [&] {
    behaviour.AutobootText = Utf8(autoboot.Text());
    behaviour.Thruboot = thruboot.Checked(0);
    if (entries.Value() >= 0) behaviour.DefaultEntry = entries.Value();
    forward(TAction::Save);
  };
  cancel.OnPress = [&dialog] { dialog.End(cmCancel); };
  dialog.Help = help::kOptions;
  // Alt-X and F10 belong to the two lines; while this dialog runs their commands only close it.
  dialog.OnStatusCommand = [&](TCommand c) {
    if (const std::optional<TAction> action = ActionOf(c)) forward(*action);
  };
  dialog.Focus(autoboot);
  return ui.Program.Execute(dialog);
}

}  // namespace veldor::ui
