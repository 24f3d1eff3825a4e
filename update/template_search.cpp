#include "update/template_search.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "disk/bytes.h"
#include "trackzero/templates.h"

namespace veldor {

TTemplateSearchResult FindManagerTemplate(TReadableFile& file, std::span<const uint8_t> marker,
                                          TManagerImage& image, size_t chunkSize) {
  assert(!marker.empty() && chunkSize > 0);
  TTemplateSearchResult result;
  // A hit is judged on the marker and the three bytes behind it. The last window - 1 bytes of
  // each buffer are kept for the next round, so a hit that reaches past the buffer is judged
  // there, and every hit exactly once.
  const size_t window = marker.size() + kManagerStart.size();
  std::vector<uint8_t> buffer;
  uint64_t bufferOffset = 0;  // file offset of buffer[0]
  bool sawMarker = false;
  bool atEnd = false;
  while (!atEnd) {
    const size_t kept = buffer.size();
    buffer.resize(kept + chunkSize);
    int error = 0;
    const auto got = file.ReadAt(bufferOffset + kept, std::span(buffer).subspan(kept), error);
    if (!got) {
      result.Result = TTemplateSearch::ReadError;
      result.Error = error;
      return result;
    }
    buffer.resize(kept + *got);
    atEnd = *got < chunkSize;

    auto from = buffer.begin();
    while (true) {
      const auto hit = std::search(from, buffer.end(), marker.begin(), marker.end());
      if (hit == buffer.end()) break;
      const auto index = static_cast<size_t>(hit - buffer.begin());
      if (index + window > buffer.size() && !atEnd) break;  // judged in the next round
      sawMarker = true;
      const auto behind = hit + std::ssize(marker);
      const auto present =
          std::min(kManagerStart.size(), static_cast<size_t>(buffer.end() - behind));
      const bool startMatches =
          std::equal(behind, behind + static_cast<std::ptrdiff_t>(present), kManagerStart.begin());
      if (startMatches && present < kManagerStart.size()) {
        // The file ends inside the first instruction.
        result.Result = TTemplateSearch::Incomplete;
        return result;
      }
      if (startMatches) {
        result.Offset = bufferOffset + index + marker.size();
        // Read aside so that the image is only changed by a whole template.
        TManagerImage read;
        std::array<uint8_t, mgr_offset::kSize + kManagerTemplateCheckSize> whole{};
        const auto wholeGot = file.ReadAt(result.Offset, whole, error);
        if (!wholeGot) {
          result.Result = TTemplateSearch::ReadError;
          result.Error = error;
        } else if (*wholeGot < whole.size()) {
          result.Result = TTemplateSearch::Incomplete;
        } else {
          std::copy_n(whole.begin(), read.Bytes.size(), read.Bytes.begin());
          if (GetLe32(whole.data() + read.Bytes.size()) != TemplateCheck(read)) {
            result.Result = TTemplateSearch::Damaged;
          } else {
            result.Result = TTemplateSearch::Found;
            image = read;
          }
        }
        return result;
      }
      from = hit + 1;
    }

    const size_t keep = std::min(buffer.size(), window - 1);
    bufferOffset += buffer.size() - keep;
    buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(keep));
  }
  result.Result = sawMarker ? TTemplateSearch::NotBootManager : TTemplateSearch::NoMarker;
  return result;
}

}  // namespace veldor
