// The template search of the upgrade tool on random program files, read in chunks of random
// size: never crashes, and finds exactly what a plain search of the whole file finds, taking
// the template only when it agrees with the check behind it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "disk/bytes.h"
#include "trackzero/templates.h"
#include "update/template_search.h"

namespace {

class TMemoryFile final : public veldor::TReadableFile {
 public:
  explicit TMemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer, int&) override {
    if (offset >= bytes_.size()) return 0;
    const size_t n = std::min(buffer.size(), bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(buffer.data(), bytes_.data() + offset, n);
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t chunk = 33 + size_t{data[0]} * 8;  // at least one byte more than the marker
  const auto marker = veldor::ManagerTemplateMarker();
  // The fuzzer rarely types the 32-byte marker; byte 1 says where to plant it.
  std::vector<uint8_t> file(data + 2, data + size);
  if (data[1] & 1) {
    const size_t at = std::min(file.size(), size_t{data[1]} * 3);
    file.insert(file.begin() + static_cast<ptrdiff_t>(at), marker.begin(), marker.end());
  }

  uint64_t expected = 0;
  bool expectFound = false;
  for (size_t i = 0; i + marker.size() + 3 <= file.size(); ++i) {
    if (std::equal(marker.begin(), marker.end(), file.begin() + static_cast<ptrdiff_t>(i)) &&
        file[i + 32] == 0xB8 && file[i + 33] == 0x03 && file[i + 34] == 0x00) {
      expected = i + marker.size();
      expectFound = true;
      break;
    }
  }

  TMemoryFile f(file);
  veldor::TManagerImage image;
  const auto r = veldor::FindManagerTemplate(f, marker, image, chunk);
  const bool complete =
      expectFound && expected + 2048 + veldor::kManagerTemplateCheckSize <= file.size();
  bool intact = false;
  if (complete) {
    veldor::TManagerImage plain;
    std::copy_n(file.begin() + static_cast<ptrdiff_t>(expected), 2048, plain.Bytes.begin());
    intact = veldor::GetLe32(file.data() + expected + 2048) == veldor::TemplateCheck(plain);
  }
  if ((complete && intact) != (r.Result == veldor::TTemplateSearch::Found)) std::abort();
  if (complete && !intact && r.Result != veldor::TTemplateSearch::Damaged) std::abort();
  if (expectFound && !complete && r.Result != veldor::TTemplateSearch::Incomplete) std::abort();
  if (complete && intact) {
    if (r.Offset != expected) std::abort();
    if (!std::equal(image.Bytes.begin(), image.Bytes.end(),
                    file.begin() + static_cast<ptrdiff_t>(expected)))
      std::abort();
  }
  return 0;
}
