/*
 * Finds the mounts and swap areas that lie on one block device by comparing device numbers, not
 * names. The path is turned into a set of major:minor strings, the device's own and those of its
 * partitions, and the mount table and the swap table are then matched against that set. A mount
 * line carries its number as text, while a swap line only names a path that has to go through stat
 * first. A file system mounted through another node of the same device is therefore found too.
 */
#include "disk/mounted_partitions.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace veldor {
namespace {

using TDeviceNumber = std::pair<unsigned, unsigned>;

std::string DeviceText(TDeviceNumber d) {
  return std::to_string(d.first) + ":" + std::to_string(d.second);
}

// The device and its partitions, as major:minor numbers.
std::set<std::string> DeviceAndPartitions(dev_t device) {
  std::set<std::string> numbers = {DeviceText({::major(device), ::minor(device)})};
  // The set has a single element at this point, so begin() is the device's own number. Once
  // partitions are inserted the text order decides which number comes first.
  const std::string sys = "/sys/dev/block/" + *numbers.begin();
  DIR* dir = ::opendir(sys.c_str());
  if (dir == nullptr) return numbers;
  while (const dirent* e = ::readdir(dir)) {
    const std::string child = sys + "/" + e->d_name;
    struct stat st {};
    // A subdirectory counts as a partition if it has an entry named partition, which leaves out
    // others such as queue.
    if (e->d_name[0] == '.' || ::stat((child + "/partition").c_str(), &st) != 0) continue;
    std::ifstream dev(child + "/dev");
    std::string number;
    if (std::getline(dev, number) && !number.empty()) numbers.insert(number);
  }
  ::closedir(dir);
  return numbers;
}

// mountinfo writes blanks and other bytes of paths as \ooo.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // \040 becomes a blank, as octal 40 is 32. A backslash without three octal digits after it is
    // copied unchanged.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

}  // namespace

std::vector<TPartitionInUse> PartitionsInUse(const std::string& devicePath) {
  std::vector<TPartitionInUse> found;
  struct stat st {};
  if (::stat(devicePath.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return found;
  const std::set<std::string> numbers = DeviceAndPartitions(st.st_rdev);

  // 36 35 7:1 / /mnt rw,relatime shared:1 - vfat /dev/loop0p1 rw,...
  std::ifstream mountinfo("/proc/self/mountinfo");
  for (std::string line; std::getline(mountinfo, line);) {
    std::istringstream fields(line);
    std::string id, parent, number, root, mountPoint;
    if (!(fields >> id >> parent >> number >> root >> mountPoint) || !numbers.count(number))
      continue;
    std::string word, source;
    // The number of optional fields before the lone - varies, so type and source can only be
    // located by skipping to it.
    while (fields >> word && word != "-") {
    }
    std::string type;
    fields >> type >> source;
    found.push_back({Unescaped(source), Unescaped(mountPoint)});
  }

  // Filename Type Size Used Priority
  std::ifstream swaps("/proc/swaps");
  std::string header;
  std::getline(swaps, header);
  for (std::string line; std::getline(swaps, line);) {
    std::istringstream fields(line);
    std::string name;
    struct stat swap {};
    if (!(fields >> name)) continue;
    name = Unescaped(name);
    // A swap file is not a block device and is passed over here.
    if (::stat(name.c_str(), &swap) == 0 && S_ISBLK(swap.st_mode) &&
        numbers.count(DeviceText({::major(swap.st_rdev), ::minor(swap.st_rdev)})))
      found.push_back({name, ""});
  }
  return found;
}

}  // namespace veldor
