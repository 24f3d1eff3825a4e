#include "disk/container_format.h"

#include <cstring>
#include <string_view>

#include "disk/bytes.h"
#include "disk/vhd_image.h"

namespace veldor {
namespace {

bool StartsWith(std::span<const uint8_t> bytes, size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() &&
         std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

// The header of an 86Box/PCem HDI image: little-endian words reserved (0), type, header size
// (at least 32), data size, bytes per sector, sectors, heads, cylinders; the disk follows the
// header and is exactly the geometry's capacity, which no ordinary boot sector matches by chance.
bool IsHdi(std::span<const uint8_t> head, uint64_t size, TContainerCheck& hdi) {
  if (head.size() < 32) return false;
  const uint8_t* p = head.data();
  const uint64_t headerSize = GetLe32(p + 8), dataSize = GetLe32(p + 12);
  const uint64_t sectors = GetLe32(p + 20), heads = GetLe32(p + 24), cylinders = GetLe32(p + 28);
  if (GetLe32(p) != 0 || headerSize < 32 || GetLe32(p + 16) != 512 || sectors < 1 ||
      sectors > 255 || heads < 1 || heads > 255 || cylinders < 1 || dataSize == 0 ||
      headerSize + dataSize != size || cylinders * heads * sectors * 512 != dataSize)
    return false;
  hdi.Kind = TContainerKind::Hdi;
  hdi.DataOffset = headerSize;
  hdi.DataBytes = dataSize;
  hdi.Recorded = {static_cast<uint32_t>(cylinders), static_cast<uint32_t>(heads),
                  static_cast<uint32_t>(sectors)};
  return true;
}

TContainerCheck Refuse(TRefusedFormat format) {
  return {TContainerKind::Refused, format, 0, 0, {}};
}

}  // namespace

TContainerCheck DetectContainer(std::span<const uint8_t> head, std::span<const uint8_t> tail,
                                uint64_t size) {
  if (StartsWith(head, 0, "QFI\xFB")) {
    const uint32_t version = head.size() >= 8 ? GetBe32(head.data() + 4) : 0;
    return Refuse(version == 1 ? TRefusedFormat::Qcow : TRefusedFormat::Qcow2);
  }
  if (StartsWith(head, 0, std::string_view("QED\0", 4))) return Refuse(TRefusedFormat::Qed);
  if (StartsWith(head, 0x40, "\x7F\x10\xDA\xBE")) return Refuse(TRefusedFormat::Vdi);
  if (StartsWith(head, 0, "KDMV")) return Refuse(TRefusedFormat::VmdkSparse);
  if (StartsWith(head, 0, "COWD")) return Refuse(TRefusedFormat::VmdkEsxSparse);
  if (StartsWith(head, 0, "# Disk DescriptorFile")) return Refuse(TRefusedFormat::VmdkDescriptor);
  if (StartsWith(head, 0, "vhdxfile")) return Refuse(TRefusedFormat::Vhdx);
  if (StartsWith(head, 0, "WithoutFreeSpace") || StartsWith(head, 0, "WithouFreSpacExt"))
    return Refuse(TRefusedFormat::Parallels);
  if (StartsWith(head, 0, "Bochs Virtual HD Image")) return Refuse(TRefusedFormat::BochsGrowing);
  if (TContainerCheck hdi; IsHdi(head, size, hdi)) return hdi;
  if (HasVhdFooterCookie(tail)) return {TContainerKind::Vhd, TRefusedFormat::None, 0, 0, {}};
  // A dynamic VHD starts with a copy of its footer; without the one at the end it is cut off.
  if (HasVhdFooterCookie(head)) return Refuse(TRefusedFormat::VhdWithoutFooter);
  return {TContainerKind::Raw, TRefusedFormat::None, 0, 0, {}};
}

}  // namespace veldor
