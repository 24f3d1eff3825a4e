// Container detection and the VHD reader and writer on any bytes as the image file: never
// crashes and never reads outside the file. An image it takes keeps what is written to it, and
// stays an image it takes: after a write (which may allocate a block) the file opens again and
// reads the same sectors back.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "disk/container_format.h"
#include "disk/file_io.h"
#include "disk/vhd_image.h"

namespace {

struct TFile {
  int Fd = memfd_create("vhd", 0);
  ~TFile() {
    if (Fd >= 0) close(Fd);
  }
};

uint64_t FileSize(int fd) {
  const off_t end = lseek(fd, 0, SEEK_END);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the sector to write; the rest is the file.
  const uint16_t pick = static_cast<uint16_t>(data[0] | (data[1] << 8));
  const std::vector<uint8_t> bytes(data + 2, data + size);
  TFile file;
  if (file.Fd < 0) return 0;
  if (!veldor::WriteFully(file.Fd, bytes.data(), bytes.size(), 0)) return 0;

  const size_t head = std::min<size_t>(bytes.size(), veldor::kContainerProbeSize);
  const size_t tail = std::min<size_t>(bytes.size(), 512);
  const veldor::TContainerCheck check = veldor::DetectContainer(
      std::span(bytes).first(head), std::span(bytes).last(tail), bytes.size());
  if ((check.Kind == veldor::TContainerKind::Refused) ==
      (check.Refused == veldor::TRefusedFormat::None))
    std::abort();
  if (check.Kind != veldor::TContainerKind::Vhd) return 0;

  veldor::TVhdError error;
  auto image = veldor::TVhdImage::Open(file.Fd, bytes.size(), error);
  if (!image) {
    if (error.Fault == veldor::TVhdFault::None) std::abort();
    return 0;
  }
  const uint64_t sectors = image->Sectors();
  if (sectors == 0) std::abort();
  std::vector<uint8_t> sector(512);
  if (!image->Read(0, 1, sector.data())) return 0;

  const uint64_t lba = pick % sectors;
  std::vector<uint8_t> written(512);
  for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<uint8_t>(i * 7 + pick);
  if (!image->Write(lba, 1, written.data())) return 0;
  if (!image->Read(lba, 1, sector.data()) || sector != written) std::abort();

  image.reset();
  auto again = veldor::TVhdImage::Open(file.Fd, FileSize(file.Fd), error);
  if (!again || again->Sectors() != sectors) std::abort();
  if (!again->Read(lba, 1, sector.data()) || sector != written) std::abort();
  return 0;
}
