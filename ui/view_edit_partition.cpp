// The Edit partition dialog on the screen: the name, the two addresses with their bounds, the
// fourteen type items and the Check, Ok and Cancel buttons. What Check and Ok do is
// TEditPartitionBehaviour's.
#include <vector>

#include "app/edit_partition.h"
#include "disk/type_names.h"
#include "ui/dialog_views.h"
#include "ui/help_texts.h"

namespace veldor::ui {

TCommand ExecEditPartitionDialog(TViewContext& ui, int entry) {
  TEditPartitionBehaviour behaviour(ui.State, ui.Prompts, entry);

  TDialog dialog{{13, 0, 66, 21}, L"Edit Partitition"};
  const std::wstring cylinders = Wide(behaviour.CylinderBoundText());
  const std::wstring heads = Wide(behaviour.HeadBoundText());
  const std::wstring sectors = Wide(behaviour.SectorBoundText());
  std::vector<std::wstring> types;
  for (int i = 0; i < kTypeListSize; ++i) types.push_back(Wide(behaviour.TypeItemText(i)));

  // In the order of insertion, which is the Tab order.
  TInputLine name{{9, 2, 50, 3}, kNameTextLimit};
  TLabel nameLabel{{3, 2, 8, 3}, L"Name", &name};
  TInputLine firstTrack{{38, 5, 44, 6}, kTrackTextLimit};
  TLabel firstTrackLabel{{25, 5, 37, 6}, L"First Track", &firstTrack};
  TInputLine firstHead{{38, 6, 43, 7}, kHeadTextLimit};
  TStaticText firstTrackBound{{45, 5, 52, 6}, cylinders};
  TStaticText lastTrackBound{{45, 9, 52, 10}, cylinders};
  TLabel firstHeadLabel{{26, 6, 37, 7}, L"First Head", &firstHead};
  TStaticText firstHeadBound{{45, 6, 51, 7}, heads};
  TStaticText lastHeadBound{{45, 10, 51, 11}, heads};
  TInputLine firstSector{{38, 7, 42, 8}, kSectorTextLimit};
  TLabel firstSectorLabel{{24, 7, 37, 8}, L"First Sector", &firstSector};
  TStaticText firstSectorBound{{45, 7, 51, 8}, sectors};
  TStaticText lastSectorBound{{45, 11, 51, 12}, sectors};
  TInputLine lastTrack{{38, 9, 44, 10}, kTrackTextLimit};
  TLabel lastTrackLabel{{26, 9, 37, 10}, L"Last Track", &lastTrack};
  TInputLine lastHead{{38, 10, 43, 11}, kHeadTextLimit};
  TLabel lastHeadLabel{{27, 10, 37, 11}, L"Last Head", &lastHead};
  TInputLine lastSector{{38, 11, 42, 12}, kSectorTextLimit};
  TLabel lastSectorLabel{{25, 11, 37, 12}, L"Last Sector", &lastSector};
  TRadioButtons typeItems{{3, 5, 24, 19}, types};
  TLabel typeLabel{{2, 4, 18, 5}, L"Partititontype", &typeItems};
  TButton check{{37, 13, 50, 15}, L"C~h~eck"};
  TButton ok{{37, 16, 50, 18}, L"~O~k", true};
  TButton cancel{{37, 18, 50, 20}, L"~C~ancel"};
  for (TView* v : std::initializer_list<TView*>{&name,
                                                &nameLabel,
                                                &firstTrack,
                                                &firstTrackLabel,
                                                &firstHead,
                                                &firstTrackBound,
                                                &lastTrackBound,
                                                &firstHeadLabel,
                                                &firstHeadBound,
                                                &lastHeadBound,
                                                &firstSector,
                                                &firstSectorLabel,
                                                &firstSectorBound,
                                                &lastSectorBound,
                                                &lastTrack,
                                                &lastTrackLabel,
                                                &lastHead,
                                                &lastHeadLabel,
                                                &lastSector,
                                                &lastSectorLabel,
                                                &typeItems,
                                                &typeLabel,
                                                &check,
                                                &ok,
                                                &cancel})
    dialog.Insert(*v);

  TInputLine* const fields[] = {&name,      &firstTrack, &firstHead, &firstSector,
                                &lastTrack, &lastHead,   &lastSector};
  TEditPartitionData& d = behaviour.EditData;
  std::string* const texts[] = {&d.NameText,        &d.FirstTrackText, &d.FirstHeadText,
                                &d.FirstSectorText, &d.LastTrackText,  &d.LastHeadText,
                                &d.LastSectorText};
  for (size_t i = 0; i < std::size(fields); ++i) fields[i]->SetText(Wide(*texts[i]));
  typeItems.SetValue(d.TypeIndex);
  auto store = [&] {
    for (size_t i = 0; i < std::size(fields); ++i) *texts[i] = Utf8(fields[i]->Text());
    if (typeItems.Value() >= 0) d.TypeIndex = typeItems.Value();
  };
  check.OnPress = [&] {
    store();
    behaviour.Check();
  };
  // Enter in a field presses the default button, Ok.
  ok.OnPress = [&] {
    store();
    if (behaviour.Ok() == TDialogOutcome::Close) dialog.End(cmOK);
  };
  cancel.OnPress = [&dialog] { dialog.End(cmCancel); };
  dialog.Help = help::kEditPartition;
  dialog.Focus(name);
  return ui.Program.Execute(dialog);
}

}  // namespace veldor::ui
