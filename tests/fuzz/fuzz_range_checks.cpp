// The range checks on random geometries (also of disks beyond CHS reach), texts and tables: never
// crash, CheckChsFields shows at most one message and accepts only addresses on the disk,
// CheckPartitionRange always shows exactly one.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/range_checks.h"
#include "trackzero/track_zero.h"

namespace {

class TCountingPrompts final : public veldor::TPrompts {
 public:
  int Messages = 0;
  veldor::TAnswer MessageBox(const std::string&, veldor::TMessageKind, veldor::TButtons) override {
    ++Messages;
    return veldor::TAnswer::Ok;
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&,
                                      int) override {
    std::abort();  // the checks never ask for text
  }
  std::optional<std::string> FileDialog(const std::string&, const std::string&, bool) override {
    std::abort();
  }
  void Beep() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 + 512) return 0;
  veldor::TProgramState state;
  state.Geometry =
      veldor::GeometryFromCounts({1u + static_cast<unsigned>(data[0] | (data[1] << 8)) % 1024u,
                                  1u + data[2], 1u + data[3] % 63u});
  // A high bit in the first byte of sector 1 (loader code, never read here): a disk beyond the
  // CHS geometry, of up to 128 times its sectors.
  if (data[4] & 0x80)
    state.Geometry.TotalSectors = static_cast<uint64_t>(veldor::LastChsSector(state.Geometry) + 1)
                                  << (data[4] & 7);
  // The tables as an installed boot manager would hold them: one row per used slot up to the
  // first free one.
  veldor::TMasterBoot mb;
  std::memcpy(mb.Bytes.data(), data + 4, 512);
  veldor::TManagerImage mi;
  veldor::ComposeManagerImage(mb, mi);
  state.Tables.Load(mb, mi);
  state.Tables.TakeModel(true);
  const int used = state.Tables.PrimaryCount();
  const veldor::TDriveGeometry& g = state.Geometry;

  // The rest: six texts separated by '\n': first cylinder, head, sector, last ones.
  std::string rest(reinterpret_cast<const char*>(data + 516), size - 516);
  std::string fields[6];
  for (int i = 0, at = 0; i < 6; ++i) {
    const size_t nl = rest.find('\n', static_cast<size_t>(at));
    fields[i] = rest.substr(static_cast<size_t>(at),
                            nl == std::string::npos ? nl : nl - static_cast<size_t>(at));
    at = nl == std::string::npos ? static_cast<int>(rest.size()) : static_cast<int>(nl) + 1;
  }
  TCountingPrompts prompts;
  const auto first = veldor::CheckChsFields(g, prompts, fields[0], fields[1], fields[2]);
  if (prompts.Messages > 1 || (first && prompts.Messages != 0)) std::abort();
  prompts.Messages = 0;
  const auto last = veldor::CheckChsFields(g, prompts, fields[3], fields[4], fields[5]);
  for (const auto& chs : {first, last}) {
    if (chs && (chs->Cylinder > veldor::HighestCylinder(g) || chs->Head > g.MaxHead ||
                chs->Sector < 1 || chs->Sector > g.SectorsPerTrack ||
                veldor::AbsoluteSector(g, chs->Cylinder, chs->Head, chs->Sector) >
                    veldor::LastDiskSector(g)))
      std::abort();
  }
  if (first && last) {
    prompts.Messages = 0;
    veldor::CheckPartitionRange(state, prompts, used > 0 ? 1 + data[4] % used : 0, *first, *last);
    if (prompts.Messages != 1) std::abort();
  }
  return 0;
}
