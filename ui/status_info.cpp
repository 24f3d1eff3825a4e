#include "ui/status_info.h"

#include "app/status_line.h"
#include "text/text_wrap.h"

namespace veldor::ui {

std::wstring StatusInfo(const std::string& diskName, uint64_t sizeInSectors,
                        const TDriveGeometry& g, bool readOnly, int width) {
  return Utf8ToWide(StatusLineDiskText(diskName, sizeInSectors, g, readOnly, width));
}

}  // namespace veldor::ui
