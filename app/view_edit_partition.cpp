// The Edit partition dialog on the screen: the name, the two addresses with their bounds, the
// fourteen type items and the Check, Ok and Cancel buttons. What Check and Ok do is
// TEditPartitionBehaviour's.
#include <memory>
#include <vector>

#include "app/dialog_views.h"
#include "app/edit_partition.h"
#include "app/text_wrap.h"
#include "app/view_toolkit.h"
#include "disk/type_names.h"

namespace veldor {
namespace {

using finalcut::FString;

FString Wide(const std::string& utf8) {
  return FString{Utf8ToWide(utf8)};
}
std::string Utf8(const finalcut::FLineEdit& line) {
  return WideToUtf8(line.getText().toWString());
}

// An address field with the label in front of it.
void PlaceField(TInputLine& line, const char* label, const TTvRect& r, int limit) {
  TTvDialog::Place(line, r);
  line.unsetShadow();
  line.setLabelText(label);
  line.setMaxLength(static_cast<std::size_t>(limit));
}

}  // namespace

TCommand ExecEditPartitionDialog(TUiContext& ui, int entry) {
  TEditPartitionBehaviour behaviour(ui.State, ui.Prompts, entry);

  TTvModal dialog{"Edit Partitition", {13, 0, 66, 21}, ui.Parent};
  // Declared in the order of insertion, which is the Tab order.
  TInputLine name{&dialog};
  TInputLine firstTrack{&dialog};
  TInputLine firstHead{&dialog};
  finalcut::FLabel firstTrackBound{Wide(behaviour.CylinderBoundText()), &dialog};
  finalcut::FLabel lastTrackBound{Wide(behaviour.CylinderBoundText()), &dialog};
  finalcut::FLabel firstHeadBound{Wide(behaviour.HeadBoundText()), &dialog};
  finalcut::FLabel lastHeadBound{Wide(behaviour.HeadBoundText()), &dialog};
  TInputLine firstSector{&dialog};
  finalcut::FLabel firstSectorBound{Wide(behaviour.SectorBoundText()), &dialog};
  finalcut::FLabel lastSectorBound{Wide(behaviour.SectorBoundText()), &dialog};
  TInputLine lastTrack{&dialog};
  TInputLine lastHead{&dialog};
  TInputLine lastSector{&dialog};
  // The label of the type items stands in the group's frame: the row above the items belongs
  // to the group.
  finalcut::FButtonGroup types{"Partititontype", &dialog};
  finalcut::FButton check{TvText("C~h~eck"), &dialog};
  finalcut::FButton ok{TvText("~O~k"), &dialog};
  finalcut::FButton cancel{TvText("~C~ancel"), &dialog};

  PlaceField(name, "Name", {9, 2, 50, 3}, kNameTextLimit);
  PlaceField(firstTrack, "First Track", {38, 5, 44, 6}, kTrackTextLimit);
  PlaceField(firstHead, "First Head", {38, 6, 43, 7}, kHeadTextLimit);
  PlaceField(firstSector, "First Sector", {38, 7, 42, 8}, kSectorTextLimit);
  PlaceField(lastTrack, "Last Track", {38, 9, 44, 10}, kTrackTextLimit);
  PlaceField(lastHead, "Last Head", {38, 10, 43, 11}, kHeadTextLimit);
  PlaceField(lastSector, "Last Sector", {38, 11, 42, 12}, kSectorTextLimit);
  TTvDialog::PlaceText(firstTrackBound, {45, 5, 51, 6});
  TTvDialog::PlaceText(lastTrackBound, {45, 9, 51, 10});
  TTvDialog::PlaceText(firstHeadBound, {45, 6, 51, 7});
  TTvDialog::PlaceText(lastHeadBound, {45, 10, 51, 11});
  TTvDialog::PlaceText(firstSectorBound, {45, 7, 51, 8});
  TTvDialog::PlaceText(lastSectorBound, {45, 11, 51, 12});

  // The items fill rows 5 to 18 from column 3; the group's frame lies around them.
  TTvDialog::Place(types, {2, 4, 25, 20});
  std::vector<finalcut::FRadioButton*> items;
  for (int i = 0; i < kTypeListSize; ++i) {
    auto* item = new finalcut::FRadioButton{Wide(behaviour.TypeItemText(i)), &types};
    item->setGeometry(finalcut::FPoint{1, 1 + i}, finalcut::FSize{20, 1});
    items.push_back(item);
  }

  TTvDialog::PlaceButton(check, {37, 13, 50, 15});
  TTvDialog::PlaceButton(ok, {37, 16, 50, 18});
  TTvDialog::PlaceButton(cancel, {37, 18, 50, 20});

  TInputLine* const fields[] = {&name,      &firstTrack, &firstHead, &firstSector,
                                &lastTrack, &lastHead,   &lastSector};
  auto load = [&] {
    const TEditPartitionData& d = behaviour.EditData;
    const std::string* texts[] = {&d.NameText,        &d.FirstTrackText, &d.FirstHeadText,
                                  &d.FirstSectorText, &d.LastTrackText,  &d.LastHeadText,
                                  &d.LastSectorText};
    for (size_t i = 0; i < std::size(fields); ++i) fields[i]->setText(Wide(*texts[i]));
    const auto chosen = static_cast<size_t>(d.TypeIndex);
    if (chosen < items.size()) items[chosen]->setChecked();
  };
  auto store = [&] {
    TEditPartitionData& d = behaviour.EditData;
    std::string* texts[] = {&d.NameText,        &d.FirstTrackText, &d.FirstHeadText,
                            &d.FirstSectorText, &d.LastTrackText,  &d.LastHeadText,
                            &d.LastSectorText};
    for (size_t i = 0; i < std::size(fields); ++i) *texts[i] = Utf8(*fields[i]);
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->isChecked()) d.TypeIndex = static_cast<int>(i);
  };
  auto pressOk = [&] {
    store();
    if (behaviour.Ok() == TEditOutcome::Close) dialog.EndModal(cmOK);
  };
  check.addCallback("clicked", [&] {
    store();
    behaviour.Check();
  });
  ok.addCallback("clicked", pressOk);
  // Enter in a field presses the default button, Ok.
  for (TInputLine* field : fields) field->addCallback("activate", pressOk);
  cancel.addCallback("clicked", [&] { dialog.EndModal(cmCancel); });
  load();

  return RunDialog(dialog, &name);
}

}  // namespace veldor
