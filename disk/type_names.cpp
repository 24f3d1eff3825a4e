/*
 * Supplies the texts of a partition list line and maps type codes to positions in the edit
 * dialog's list and back. The switch names more codes than the list holds, so a code can have a
 * name of its own and still share the last position.
 */
#include "disk/type_names.h"

#include <array>

namespace veldor {
namespace {

// The order here is the order of positions, so moving an entry changes what an index means. The
// last entry doubles as the catch-all for codes that are not listed.
constexpr std::array<uint8_t, kTypeListSize> kTypeList = {0x01, 0x02, 0x04, 0x06, 0x07, 0x08, 0x16,
                                                          0x63, 0x64, 0x65, 0x75, 0x82, 0xDB, 0xFF};

}  // namespace

std::string TypeName(uint8_t type) {
  switch (type) {
    case 0x00:
      return " unused";
    case 0x01:
      return " FAT 12";
    case 0x02:
      return " XENIX";
    case 0x04:
      return " FAT 16";
    case 0x05:
      return " EXTENDED";
    case 0x06:
      return " BIGDOS";
    case 0x07:
      return " HPFS/NTFS";
    case 0x08:
      return " Split";
    case 0x0A:
      // With its blank this is the longest name, exactly kTypeNameMaxLength characters. A longer
      // one would need that constant raised.
      return " OS/2 BOOT-MANAGER";
    // The types of today's disks, named as partitioning tools name them, short enough that a
    // list line keeps room for the entry's name.
    case 0x0B:
      return " FAT32";
    case 0x0C:
      return " FAT32 LBA";
    case 0x0E:
      return " FAT16 LBA";
    case 0x0F:
      return " EXTENDED LBA";
    case 0x11:
      return " Hidden FAT12";
    case 0x14:
      return " Hidden FAT16";
    case 0x16:
      return " Hidden BIGDOS";
    case 0x1B:
      return " Hidden FAT32";
    case 0x1C:
      return " Hidden FAT32 LBA";
    case 0x1E:
      return " Hidden FAT16 LBA";
    case 0x63:
      return " UNIXWARE";
    case 0x64:
      return " NETWARE286";
    case 0x65:
      return " NETWARE386";
    case 0x75:
      return " PCIX";
    case 0x82:
      return " Linux swap";
    case 0x83:
      return " Linux";
    case 0x85:
      return " Linux extended";
    case 0x8E:
      return " Linux LVM";
    case 0xA5:
      return " FreeBSD";
    case 0xA6:
      return " OpenBSD";
    case 0xA9:
      return " NetBSD";
    case 0xDB:
      return " CP/M";
    case 0xEE:
      return " GPT protective";
    case 0xEF:
      return " EFI System";
    case 0xFD:
      return " Linux RAID";
    case 0xFF:
      return " DUMMY";
    default:
      // The code in hex, as partitioning tools and the edit dialog's "other" item show it.
      return " UNKNOWN TYPE " + HexByte(type) + "h";
  }
}

int TypeListIndex(uint8_t type) {
  // The last position needs no comparison, as it is the result either way. An unlisted code does
  // not survive the way back: 83h gives 13, and position 13 gives FFh.
  for (int i = 0; i < kTypeListSize - 1; ++i)
    if (kTypeList[static_cast<size_t>(i)] == type) return i;
  return kTypeListSize - 1;
}

uint8_t TypeAtListIndex(int index) {
  if (index < 0 || index >= kTypeListSize) index = kTypeListSize - 1;
  return kTypeList[static_cast<size_t>(index)];
}

std::string HexByte(uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The braces build a string of two characters, high digit first.
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string TrimmedName(std::string_view field) {
  // A field of nothing but blanks gives an empty string.
  size_t end = field.size();
  while (end > 0 && field[end - 1] == ' ') --end;
  return std::string(field.substr(0, end));
}

std::string RightAligned10(int64_t value) {
  std::string digits = std::to_string(value);
  // The subtraction is unsigned and would wrap for more than ten digits, hence the test. 12345
  // gets five blanks.
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), ' ');
  return digits;
}

std::string SizeText(uint32_t sectorCount) {
  // Two 512-byte sectors make one KiB, so this is the size in KiB, rounded down: 2049 sectors give
  // 1024.
  return RightAligned10(int64_t{sectorCount / 2});
}

}  // namespace veldor
