#include "update/program_identity.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <span>
#include <vector>

#include "trackzero/templates.h"

namespace veldor {
namespace {

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// The marker without the release digits at its end.
std::span<const uint8_t> MarkerStem() {
  const auto marker = ManagerTemplateMarker();
  size_t n = marker.size();
  while (n > 0 && IsDigit(marker[n - 1])) --n;
  return marker.first(n);
}

// The stem at `at` begins a marker of some release followed by the first instruction.
bool MarkerOfARelease(std::span<const uint8_t> window) {
  const size_t stem = MarkerStem().size();
  const size_t size = ManagerTemplateMarker().size();
  return std::all_of(window.begin() + static_cast<std::ptrdiff_t>(stem),
                     window.begin() + static_cast<std::ptrdiff_t>(size), IsDigit) &&
         std::equal(kManagerStart.begin(), kManagerStart.end(),
                    window.begin() + static_cast<std::ptrdiff_t>(size));
}

}  // namespace

TProgramIdentity IdentifyProgramFile(TReadableFile& file, int& error, size_t chunkSize) {
  assert(chunkSize > 0);
  const auto stem = MarkerStem();
  const size_t window = ManagerTemplateMarker().size() + kManagerStart.size();
  std::vector<uint8_t> buffer;
  uint64_t bufferOffset = 0;  // file offset of buffer[0]
  bool atEnd = false;
  while (!atEnd) {
    const size_t kept = buffer.size();
    buffer.resize(kept + chunkSize);
    const auto got = file.ReadAt(bufferOffset + kept, std::span(buffer).subspan(kept), error);
    if (!got) return TProgramIdentity::ReadError;
    buffer.resize(kept + *got);
    atEnd = *got < chunkSize;
    // Each candidate is judged once a whole window lies in the buffer; the last window - 1
    // bytes are kept for the next round.
    for (auto from = buffer.begin();;) {
      const auto hit = std::search(from, buffer.end(), stem.begin(), stem.end());
      if (hit == buffer.end() || buffer.end() - hit < static_cast<std::ptrdiff_t>(window)) break;
      if (MarkerOfARelease(std::span(&*hit, window))) return TProgramIdentity::Program;
      from = hit + 1;
    }
    const size_t keep = std::min(buffer.size(), window - 1);
    bufferOffset += buffer.size() - keep;
    buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(keep));
  }
  return TProgramIdentity::NotProgram;
}

}  // namespace veldor
