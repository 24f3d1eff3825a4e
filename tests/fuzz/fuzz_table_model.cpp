// The table model and the track-0 images never part: random edits (append, edit, remove, a
// boot slot) go to the model and the images through the table operations, and after each one the
// images, copied byte for byte and read back as at a Reload, give the model again. Names read
// back lose their trailing blanks; an entry never named reads back with its type name; a name
// that begins with the bottom frame's character ends the entries there, as the boot manager
// sees it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program_state.h"
#include "app/tables.h"
#include "disk/type_names.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace {

using namespace veldor;

class TInput {
 public:
  TInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  TPartitionEntry Entry() {
    std::array<uint8_t, kEntrySize> bytes{};
    for (uint8_t& b : bytes) b = Byte();
    return TPartitionEntry::FromBytes(bytes);
  }
  std::string Text(size_t limit) {
    const size_t n = Byte() % (limit + 1);
    std::string text;
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The model as the images can say it.
TTableModel AsReadBack(const TTableModel& model) {
  TTableModel expected;
  expected.Boot = model.Boot;
  for (const TPrimaryRow& row : model.Primary) {
    const std::string name = WithoutTrailingBlanks(
        row.Name ? *row.Name : TypeName(row.Entry.SysType).substr(0, kNameLength));
    if (!name.empty() && static_cast<uint8_t>(name[0]) == kFrameHorizontal) break;
    expected.Primary.push_back({row.Entry, name});
  }
  return expected;
}

void Check(const TProgramState& state) {
  // The images as bytes, as they go to the disk and come back from it.
  TMasterBoot mb;
  TManagerImage mi;
  std::memcpy(mb.Bytes.data(), state.Tables.MasterBoot().Bytes.data(), mb.Bytes.size());
  std::memcpy(mi.Bytes.data(), state.Tables.Manager().Bytes.data(), mi.Bytes.size());
  if (!IsInstalled(mi)) std::abort();
  const TTableModel expected = AsReadBack(state.Tables.Model());
  if (ModelFromImages(mb, mi, true) != expected) std::abort();
  // The slots behind the rows are free, so that the next entry lands in an empty slot.
  for (int k = state.Tables.PrimaryCount() + 1; k <= kPrimarySlots; ++k)
    if (mb.PrimarySlot(k) != TPartitionEntry{}) std::abort();
  // With all entries visible, the menu ends where the rows end.
  const int n = state.Tables.PrimaryCount();
  if (expected.PrimaryCount() == n) {
    if (CountPrimaryEntries(mi) != n) std::abort();
    if (n < kPrimarySlots && mi.Record(n + 2)[0] != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TProgramState state;
  state.Tables.Load(MasterBootTemplate(), ManagerTemplate());
  state.Installed = true;
  state.Tables.TakeModel(state.Installed);
  Check(state);

  TInput in(data, size);
  while (!in.Empty()) {
    const int n = state.Tables.PrimaryCount();
    switch (in.Byte() % 4) {
      case 0:
        if (n < kPrimarySlots) state.Tables.AppendPrimaryRow(in.Entry());
        break;
      case 1:
        if (n > 0) {
          const int k = in.Byte() % n + 1;
          const TPartitionEntry e = in.Entry();
          state.Tables.EditPrimaryEntry(k, e, in.Text(kNameLength));
        }
        break;
      case 2:
        if (n > 0) state.Tables.RemovePrimaryRow(in.Byte() % n + 1);
        break;
      default: {
        const int d = in.Byte() % kBootSlots + 1;
        state.Tables.SetBootSlot(d, in.Entry());
        break;
      }
    }
    Check(state);
  }
  return 0;
}
