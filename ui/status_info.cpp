#include "ui/status_info.h"

#include "app/text_wrap.h"

namespace veldor::ui {

std::wstring StatusInfo(const std::string& diskName, uint64_t sizeInSectors,
                        const TDriveGeometry& g, bool readOnly, int width) {
  const uint64_t kib = sizeInSectors / 2;
  const std::string size =
      kib >= 1024 ? std::to_string(kib / 1024) + " MB" : std::to_string(kib) + " KB";
  const std::string chs = "CHS " + std::to_string(g.MaxCylinder + 1) + "," +
                          std::to_string(g.MaxHead + 1) + "," + std::to_string(g.SectorsPerTrack);
  std::wstring rest = Utf8ToWide("  " + size + "  " + chs + (readOnly ? "  read-only" : ""));
  std::wstring name = Utf8ToWide(diskName);
  const int room = width - static_cast<int>(rest.size());
  if (room <= 3) return rest.substr(2);
  if (static_cast<int>(name.size()) > room)
    name = L"..." + name.substr(name.size() - static_cast<size_t>(room - 3));
  return name + rest;
}

}  // namespace veldor::ui
