// The list lines and the entry count on random track-0 images: never crash or read outside the
// images, and the primary list has exactly CountPrimaryEntries lines.
#include <cstdlib>
#include <cstring>

#include "tests/support/table_lines_oracle.h"
#include "trackzero/track_zero.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  veldor::TMasterBoot mb;
  veldor::TManagerImage mi;
  const size_t first = std::min(size, mb.Bytes.size());
  std::memcpy(mb.Bytes.data(), data, first);
  std::memcpy(mi.Bytes.data(), data + first, std::min(size - first, mi.Bytes.size()));
  const auto primary = veldor::testing::PrimaryTableLines(mb, mi);
  const auto boot = veldor::testing::BootTableLines(mb);
  const int n = veldor::CountPrimaryEntries(mi);
  if (boot.size() != 4 || n < 0 || n > 12 || primary.size() != static_cast<size_t>(n)) std::abort();
  for (int k = 1; k <= n; ++k) {
    if (veldor::GetEntryName(mi, k).size() > 40) std::abort();
  }
  return 0;
}
