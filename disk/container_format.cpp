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

// The header of an 86Box/PCem HDI image: little-endian reserved word 0, type, header size, data
// size, bytes per sector, sectors, heads, cylinders; the data follows the header and is exactly
// the geometry's capacity, which no ordinary boot sector matches by chance.
bool IsHdi(std::span<const uint8_t> head, uint64_t size, uint32_t& headerSize) {
  if (head.size() < 32) return false;
  const uint8_t* p = head.data();
  headerSize = GetLe32(p + 8);
  const uint64_t dataSize = GetLe32(p + 12);
  const uint64_t sectors = GetLe32(p + 20), heads = GetLe32(p + 24), cylinders = GetLe32(p + 28);
  return GetLe32(p) == 0 && headerSize >= 32 && headerSize % 512 == 0 && GetLe32(p + 16) == 512 &&
         sectors >= 1 && sectors <= 255 && heads >= 1 && heads <= 255 && cylinders >= 1 &&
         dataSize != 0 && headerSize + dataSize == size &&
         cylinders * heads * sectors * 512 == dataSize;
}

TContainerCheck Refuse(const std::string& format, const std::string& path) {
  return {TContainerKind::Refused,
          "this is " + format +
              ", not a raw or VHD disk image; it was left untouched. For a "
              "raw view use `qemu-img convert -O raw " +
              path + " disk.raw`, or qemu-storage-daemon with --export type=fuse"};
}

}  // namespace

TContainerCheck DetectContainer(std::span<const uint8_t> head, std::span<const uint8_t> tail,
                                uint64_t size, const std::string& path) {
  if (StartsWith(head, 0, "QFI\xFB")) {
    const uint32_t version = head.size() >= 8 ? GetBe32(head.data() + 4) : 0;
    return Refuse(version == 1 ? "a qcow image" : "a qcow2 image", path);
  }
  if (StartsWith(head, 0, std::string_view("QED\0", 4))) return Refuse("a QED image", path);
  if (StartsWith(head, 0x40, "\x7F\x10\xDA\xBE")) return Refuse("a VirtualBox VDI image", path);
  if (StartsWith(head, 0, "KDMV")) return Refuse("a VMDK image (sparse extent)", path);
  if (StartsWith(head, 0, "COWD")) return Refuse("a VMDK image (ESX sparse extent)", path);
  if (StartsWith(head, 0, "# Disk DescriptorFile"))
    return Refuse("a VMDK descriptor (the disk lies in the extent files it names)", path);
  if (StartsWith(head, 0, "vhdxfile")) return Refuse("a VHDX image", path);
  if (StartsWith(head, 0, "WithoutFreeSpace") || StartsWith(head, 0, "WithouFreSpacExt"))
    return Refuse("a Parallels image", path);
  if (StartsWith(head, 0, "Bochs Virtual HD Image")) return Refuse("a Bochs growing image", path);
  uint32_t headerSize = 0;
  if (IsHdi(head, size, headerSize)) {
    // qemu-img does not read this format; its disk is the rest of the file after the header.
    return {TContainerKind::Refused,
            "this is an 86Box/PCem HDI image, not a raw or VHD disk image; it was left untouched. "
            "Its disk follows a header of " +
                std::to_string(headerSize) + " bytes: `dd if=" + path +
                " of=disk.raw bs=" + std::to_string(headerSize) + " skip=1` makes a raw copy"};
  }
  if (HasVhdFooterCookie(tail)) return {TContainerKind::Vhd, {}};
  // A dynamic VHD starts with a copy of its footer; without the one at the end it is cut off.
  if (HasVhdFooterCookie(head))
    return {TContainerKind::Refused,
            "this is a VHD image whose footer at the end of the file is missing (the file is cut "
            "off or damaged); it was left untouched"};
  return {TContainerKind::Raw, {}};
}

}  // namespace veldor
