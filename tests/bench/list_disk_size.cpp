// `veldor --list` on a disk image of the demo's size and on a sparse one of 2 TiB, each with
// two partitions in its boot table (the large one's beyond cylinder 1023): the listing reads
// track 0 only, so its time must not grow with the disk. Prints the median of several runs of
// each and their ratio.
//
//   bench_list_disk_size DIRECTORY [RUNS]
//
// DIRECTORY receives the two images, demo.img and large.img (sparse: a few KB on disk).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk/partition_entry.h"
#include "tests/e2e/support/run_program.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/master_boot.h"

namespace {

using namespace veldor;
using Clock = std::chrono::steady_clock;

// A raw image of `sectors` sectors, sparse, with two entries written for geometry g.
void WriteDisk(const std::string& path, const TDriveGeometry& g, uint64_t sectors) {
  TMasterBoot mb;
  const int64_t half = static_cast<int64_t>(std::min<uint64_t>(sectors, uint64_t{1} << 32) / 2);
  TPartitionEntry first, second;
  first.SysType = 0x83;
  SetEntryRange(g, first, 2048, half - 1);
  second.SysType = kTypeExtended;
  SetEntryRange(g, second, half, static_cast<int64_t>(sectors) - 1);
  mb.SetBootSlot(1, first);
  mb.SetBootSlot(2, second);
  mb.Bytes[510] = 0x55;
  mb.Bytes[511] = 0xAA;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(mb.Bytes.data()),
              static_cast<std::streamsize>(mb.Bytes.size()));
  }
  std::filesystem::resize_file(path, sectors * 512);
}

double MedianListMilliseconds(const std::string& image, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    const e2e::TCapturedRun r = e2e::RunCaptured({e2e::VeldorPath(), "--list", image});
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (r.ExitCode != 0) {
      std::fprintf(stderr, "veldor --list %s: exit %d: %s\n", image.c_str(), r.ExitCode,
                   r.Err.c_str());
      std::exit(1);
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_list_disk_size DIRECTORY [RUNS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
  const std::string demo = dir + "/demo.img";
  const std::string large = dir + "/large.img";
  WriteDisk(demo, {79, 15, 63}, 80 * 16 * 63);           // the demo disk: 39 MB
  WriteDisk(large, {1023, 254, 63}, uint64_t{1} << 32);  // 2 TiB
  const double small = MedianListMilliseconds(demo, runs);
  const double big = MedianListMilliseconds(large, runs);
  std::printf("veldor --list, median of %d runs\n", runs);
  std::printf("  demo disk (39 MB)     %8.2f ms\n", small);
  std::printf("  sparse disk (2 TiB)   %8.2f ms\n", big);
  std::printf("  ratio 2 TiB / demo    %8.2f\n", big / small);
  return 0;
}
