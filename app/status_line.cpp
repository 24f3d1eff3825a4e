#include "app/status_line.h"

#include <algorithm>
#include <vector>

#include "disk/sector_disk.h"

namespace veldor {
namespace {

constexpr const char* kGap = "  ";
constexpr const char* kEllipsis = "...";
constexpr int kEllipsisWidth = 3;
// The fewest characters a shortened name keeps besides the ellipsis ("...disk.img"): less
// says too little, and the geometry and the size give way instead.
constexpr int kShortestName = 8;

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters of UTF-8 text (continuation bytes are not counted).
int Width(const std::string& s) {
  int n = 0;
  for (const char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

// The last `count` characters of s.
std::string LastCharacters(const std::string& s, int count) {
  size_t i = s.size();
  int taken = 0;
  while (i > 0 && taken < count) {
    --i;
    if (!IsContinuation(s[i])) ++taken;
  }
  while (i > 0 && IsContinuation(s[i])) --i;
  return s.substr(i);
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += kGap;
    out += p;
  }
  return out;
}

}  // namespace

std::string DiskSizeText(uint64_t sectors) {
  const uint64_t kib = sectors * kSectorSize / 1024;
  if (kib < 1024) return std::to_string(kib) + " KB";
  const uint64_t mib = kib / 1024;
  if (mib < 10 * 1024) return std::to_string(mib) + " MB";
  return std::to_string(mib / 1024) + " GB";
}

std::string ShortenedPath(const std::string& path, int width) {
  if (Width(path) <= width) return path;
  if (width <= kEllipsisWidth) return LastCharacters(path, std::max(width, 0));
  const int keep = width - kEllipsisWidth;
  const std::string tail = LastCharacters(path, keep);
  // From a folder boundary when one lies in what is kept and leaves a name behind it.
  if (const size_t slash = tail.find('/'); slash != std::string::npos && slash + 1 < tail.size())
    return kEllipsis + tail.substr(slash);
  return kEllipsis + tail;
}

std::string StatusLineDiskText(const std::string& name, uint64_t sizeInSectors,
                               const TDriveGeometry& g, bool isReadOnly, int width) {
  if (width <= 0) return {};
  const std::string readOnly = isReadOnly ? "read-only" : "";
  const std::string size = sizeInSectors > 0 ? DiskSizeText(sizeInSectors) : "";
  const std::string geometry = "CHS " + std::to_string(g.MaxCylinder + 1) + "," +
                               std::to_string(g.MaxHead + 1) + "," +
                               std::to_string(g.SectorsPerTrack);

  // What stays beside the name, the least important dropped first.
  std::vector<std::vector<std::string>> choices = {
      {size, geometry, readOnly}, {size, readOnly}, {readOnly}};
  for (const auto& rest : choices) {
    const std::string tail = Joined(rest);
    const int room = width - Width(tail) - (tail.empty() ? 0 : Width(kGap));
    if (Width(name) <= room) return Joined({name, tail});
    if (room >= kEllipsisWidth + kShortestName) return Joined({ShortenedPath(name, room), tail});
  }
  // Too narrow for any name: what the disk allows is said first.
  if (!readOnly.empty() && Width(readOnly) <= width) return readOnly;
  return ShortenedPath(name, width);
}

}  // namespace veldor
