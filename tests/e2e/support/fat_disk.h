// FAT partitions on a disk image as the usual Linux tools make them: fdisk writes the DOS label,
// mkfs.fat formats each partition with its own boot sector.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/qemu_machine.h"

namespace veldor::e2e {

struct TFatPartition {
  int Start = 0;  // sectors
  int Size = 0;
  const char* Label = "";
};

// A FAT 12 file system over the partition, as mkfs.fat makes it for heads/sectors.
inline void FormatFat(const std::string& mkfsFat, const std::string& image, int heads, int sectors,
                      const TFatPartition& p) {
  const TProgramResult r =
      RunProgram({mkfsFat, "-F", "12", "-n", p.Label, "-h", std::to_string(p.Start), "-g",
                  std::to_string(heads) + "/" + std::to_string(sectors), "--offset",
                  std::to_string(p.Start), image, std::to_string(p.Size / 2)});
  ASSERT_EQ(r.ExitCode, 0) << mkfsFat << ": " << r.Output;
}

// A new DOS label made by fdisk on the image (already of its full size) for heads/sectors, the
// partitions in boot-table slots 1, 2, ... as type 01h, each formatted by FormatFat.
inline void MakeFatPartitions(const std::string& fdisk, const std::string& mkfsFat,
                              const std::string& image, int heads, int sectors,
                              const std::vector<TFatPartition>& partitions) {
  std::string script = "o\n";
  for (size_t i = 0; i < partitions.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const TFatPartition& p = partitions[i];
    script += "n\np\n" + n + "\n" + std::to_string(p.Start) + "\n" +
              std::to_string(p.Start + p.Size - 1) + "\nt\n";
    if (i > 0) script += n + "\n";  // with one partition fdisk asks for no number
    script += "1\n";
  }
  script += "w\n";
  const TProgramResult r = RunProgram({fdisk, "-c=dos", "-u=sectors", "-H", std::to_string(heads),
                                       "-S", std::to_string(sectors), image},
                                      script);
  ASSERT_EQ(r.ExitCode, 0) << fdisk << ": " << r.Output;
  for (const TFatPartition& p : partitions)
    ASSERT_NO_FATAL_FAILURE(FormatFat(mkfsFat, image, heads, sectors, p));
}

}  // namespace veldor::e2e
