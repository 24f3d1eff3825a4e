#include "trackzero/table_lines.h"

#include "disk/type_names.h"

namespace veldor {

std::string PrimaryTableLine(const TPartitionEntry& e, const std::string& name) {
  return SizeText(e.SectorCount) + " KB" + TypeName(e.SysType) + " AS " + name;
}

}  // namespace veldor
