// Boot sectors by their linear address: the boot manager and the loader's fallback on a disk
// with more than 1024 cylinders, one partition below cylinder 1023 and one beyond it, whose
// CHS fields say 1023 / last head / last sector as partitioning tools write them there. Each
// runs on a BIOS with the extended disk services and on one without.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "disk/bytes.h"
#include "tests/boot/boot_disk.h"
#include "tests/boot/manager_screen.h"
#include "tests/boot/test_bios.h"

namespace veldor::boot_test {
namespace {

using Stop = TestBios::Stop;

// 1030 cylinders of 2 heads and 17 sectors: cylinder 1024 begins at sector 34816, and the loader
// still finds sectors 2 to 17 on track 0.
constexpr TBiosDiskGeometry kBig{1030, 2, 17};
constexpr TChs kBelowStart{100, 1, 1};
constexpr uint32_t kBelowLba = (100 * 2 + 1) * 17;
constexpr uint32_t kBeyondLba = 1027 * 2 * 17 + 5;
// What a CHS read of the saturated fields would find: a boot sector, but the wrong one.
constexpr TChs kSaturated{1023, 1, 17};
constexpr uint8_t kBelowId = 0x41;
constexpr uint8_t kBeyondId = 0x42;
constexpr uint8_t kWrongId = 0x99;
constexpr uint8_t kOldLastId = 0x77;
constexpr TChs kOldLast{200, 0, 1};

TEntryBytes Entry(TChs start, uint32_t lba) {
  TEntryBytes e = MakeEntry(0x80, start, 0x83);
  PutLe32(&e[8], lba);
  PutLe32(&e[12], 2048);
  return e;
}

const TEntryBytes kBelow = Entry(kBelowStart, kBelowLba);
const TEntryBytes kBeyond = Entry(kSaturated, kBeyondLba);

size_t LbaOffset(uint32_t lba) {
  return size_t{lba} * 512;
}

class LinearReadTest : public ::testing::Test {
 protected:
  LinearReadTest() {
    PutPrimarySlot(mbr_, 1, kBelow);
    PutPrimarySlot(mbr_, 2, kBeyond);
    PutBootSlot(mbr_, 2, Entry(kOldLast, (200 * 2) * 17));
    ListEntries(manager_, {"Below", "Beyond"});
  }

  // Powers on with or without the extended services; the menu, or the loader's message when the
  // boot manager is not installed, waits.
  Stop PowerOn(bool extensions) {
    disk_ = BlankDisk(kBig);
    PutTrackZero(disk_, mbr_, manager_);
    PutAt(kBelowLba, MakeBootSector(kBelowId));
    PutAt(kBeyondLba, MakeBootSector(kBeyondId));
    PutSector(disk_, kBig, kSaturated, MakeBootSector(kWrongId));
    PutSector(disk_, kBig, kOldLast, MakeBootSector(kOldLastId));
    bios_ = std::make_unique<TestBios>();
    bios_->SetExtensions(extensions);
    bios_->AttachDisk(0x80, kBig, disk_);
    return bios_->PowerOn();
  }

  void PutAt(uint32_t lba, const TSector& sector) {
    std::copy(sector.begin(), sector.end(), disk_.begin() + long(LbaOffset(lba)));
  }

  // Enter on menu line `line` (0-based).
  Stop Choose(int line) {
    if (line == 1) bios_->PushKey(bios_key::kDown);
    bios_->PushKey(bios_key::kEnter);
    Stop stop = bios_->Continue();
    while (stop == Stop::kWaitingForTime && bios_->PendingKeys() > 0) stop = bios_->Continue();
    return stop;
  }

  TSector SectorOne() const { return GetSector(bios_->Disk(0x80), kBig, {0, 0, 1}); }

  std::vector<TestBios::TDiskCall> Calls(uint8_t function) const {
    std::vector<TestBios::TDiskCall> calls;
    for (const TestBios::TDiskCall& c : bios_->DiskCalls())
      if (c.Function == function) calls.push_back(c);
    return calls;
  }

  void ExpectBootSector(uint8_t id) {
    const TestBios::TRegisters r = bios_->Registers();
    EXPECT_EQ(r.Cs, 0);
    EXPECT_EQ(r.Ip, 0x7C00);
    EXPECT_EQ(r.Ss, 0);
    EXPECT_EQ(r.Sp, 0x7C00);
    EXPECT_EQ(r.Ds, 0);
    EXPECT_EQ(r.Es, 0);
    EXPECT_EQ(r.Dl(), 0x80);
    EXPECT_EQ(r.Si, kLastSelection);
    EXPECT_EQ(bios_->ReadMemory(kBootBuffer, 512), ToVector(MakeBootSector(id)));
  }

  // No CHS read of the saturated address, whose sector is not the partition's.
  void ExpectNoSaturatedChsRead() {
    for (const TestBios::TDiskCall& c : Calls(0x02)) {
      EXPECT_FALSE(c.Cx == EntryCx(kBeyond) && c.Dx == EntryDx(kBeyond)) << "read 1023/1/17 by CHS";
    }
  }

  void ExpectPacketRead(const TestBios::TDiskCall& c, uint32_t lba) {
    EXPECT_EQ(c.Lba, lba);
    EXPECT_EQ(c.Count, 1);
    EXPECT_EQ(c.Es, 0);
    EXPECT_EQ(c.Bx, 0x7C00);
    EXPECT_EQ(c.Dx & 0xFF, 0x80);
  }

  void ExpectErrorScreen(const std::string& message) {
    boot_test::ExpectErrorScreen(*bios_, message);
  }

  TSector mbr_ = LoaderTemplate();
  TManagerBytes manager_ = ManagerTemplate();
  std::vector<uint8_t> disk_;
  std::unique_ptr<TestBios> bios_;
};

struct TMenuCase {
  const char* Name;
  bool Extensions;
  int Line;
};

class LinearReadMenuTest : public LinearReadTest,
                           public ::testing::WithParamInterface<TMenuCase> {};

// Both partitions boot through the menu where the BIOS has the extended services, by their
// linear first sector; without them the one below cylinder 1023 boots by CHS as before, and the
// one beyond gets the error screen instead of the sector its CHS fields name.
TEST_P(LinearReadMenuTest, BootsTheChosenPartitionOrRefusesIt) {
  const TMenuCase& c = GetParam();
  ASSERT_EQ(PowerOn(c.Extensions), Stop::kWaitingForTime) << bios_->FaultText();
  const TEntryBytes& entry = c.Line == 0 ? kBelow : kBeyond;
  const Stop stop = Choose(c.Line);
  const bool boots = c.Extensions || c.Line == 0;
  ExpectNoSaturatedChsRead();
  if (!boots) {
    ASSERT_EQ(stop, Stop::kWaitingForKey);
    ExpectErrorScreen(kNoLoader);
    EXPECT_EQ(SectorOne(), mbr_) << "nothing recorded";
    EXPECT_TRUE(Calls(0x42).empty() || Calls(0x42).front().Status != 0);
    return;
  }
  ASSERT_EQ(stop, Stop::kBootSector) << bios_->FaultText();
  ExpectBootSector(c.Line == 0 ? kBelowId : kBeyondId);
  TSector expected = mbr_;
  PutBootSlot(expected, 2, entry);
  EXPECT_EQ(SectorOne(), expected) << "the last selection is written back";
  const auto probes = Calls(0x41);
  ASSERT_EQ(probes.size(), 1u) << "the extended services are asked for once";
  if (c.Extensions) {
    const auto reads = Calls(0x42);
    ASSERT_EQ(reads.size(), 1u);
    ExpectPacketRead(reads[0], c.Line == 0 ? kBelowLba : kBeyondLba);
    EXPECT_EQ(Calls(0x02).size(), 1u) << "only the loader's read of the boot manager by CHS";
  } else {
    const auto reads = Calls(0x02);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[1].Cx, EntryCx(kBelow));
    EXPECT_EQ(reads[1].Dx, EntryDx(kBelow));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinearReadMenuTest,
                         ::testing::Values(TMenuCase{"BelowWithExtensions", true, 0},
                                           TMenuCase{"BeyondWithExtensions", true, 1},
                                           TMenuCase{"BelowWithoutExtensions", false, 0},
                                           TMenuCase{"BeyondWithoutExtensions", false, 1}),
                         [](const auto& test) { return std::string(test.param.Name); });

// A failed extended read leaves its packet's count at 0; a retry with that count would "read"
// nothing and start the sector in the buffer, so every attempt asks for one sector again.
TEST_F(LinearReadTest, RetriesAFailedExtendedReadForOneSectorEachTime) {
  for (int failures = 1; failures <= 5; ++failures) {
    SCOPED_TRACE(failures);
    ASSERT_EQ(PowerOn(true), Stop::kWaitingForTime);
    bios_->FailTransfers(0x80, 0x42, failures);
    const Stop stop = Choose(1);
    const auto reads = Calls(0x42);
    ASSERT_EQ(reads.size(), size_t(failures < 5 ? failures + 1 : 5));
    for (const auto& read : reads) ExpectPacketRead(read, kBeyondLba);
    EXPECT_EQ(bios_->CountDiskCalls(0x00, 0x80), failures);
    if (failures < 5) {
      ASSERT_EQ(stop, Stop::kBootSector);
      ExpectBootSector(kBeyondId);
    } else {
      ASSERT_EQ(stop, Stop::kWaitingForKey);
      ExpectErrorScreen(kDiskProblem);
      EXPECT_EQ(SectorOne(), mbr_);
    }
  }
}

// The extended services count only when the BIOS says so in full: carry clear, BX = AA55h and
// the packet functions in CX bit 0. Otherwise the menu reads by CHS.
TEST_F(LinearReadTest, UsesThePacketReadOnlyWhereTheBiosOffersIt) {
  ASSERT_EQ(PowerOn(true), Stop::kWaitingForTime);
  bios_->SetExtensions(true, 0x0004);  // enhanced disk drive functions only, no packet access
  ASSERT_EQ(Choose(0), Stop::kBootSector);
  ExpectBootSector(kBelowId);
  EXPECT_TRUE(Calls(0x42).empty());
  const auto probes = Calls(0x41);
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].Dx & 0xFF, 0x80) << "asked for the entry's drive";
}

struct TFallbackCase {
  const char* Name;
  bool Extensions;
  bool Beyond;
};

class LinearReadFallbackTest : public LinearReadTest,
                               public ::testing::WithParamInterface<TFallbackCase> {};

// The loader's fallback to the last selection: an entry beyond CHS reach is read by its linear
// first sector, and not at all where the BIOS lacks the extended read; the others by CHS, as
// the loader always read them.
TEST_P(LinearReadFallbackTest, BootsTheLastSelectionOrGivesUp) {
  const TFallbackCase& c = GetParam();
  const TEntryBytes& last = c.Beyond ? kBeyond : kBelow;
  PutBootSlot(mbr_, 2, last);
  manager_[0] = 0;  // not installed: the loader falls back
  ASSERT_EQ(PowerOn(c.Extensions), Stop::kWaitingForKey);
  bios_->PushKey(bios_key::kSpace);
  const Stop stop = bios_->Continue();
  ExpectNoSaturatedChsRead();
  EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), 0) << "the loader never writes";
  if (!c.Beyond) {
    ASSERT_EQ(stop, Stop::kBootSector);
    ExpectBootSector(kBelowId);
    const auto reads = Calls(0x02);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[1].Cx, EntryCx(kBelow));
    EXPECT_EQ(reads[1].Dx, EntryDx(kBelow));
    EXPECT_TRUE(Calls(0x42).empty());
    return;
  }
  const auto reads = Calls(0x42);
  if (c.Extensions) {
    ASSERT_EQ(stop, Stop::kBootSector) << bios_->FaultText();
    ExpectBootSector(kBeyondId);
    ASSERT_EQ(reads.size(), 1u);
    ExpectPacketRead(reads[0], kBeyondLba);
  } else {
    EXPECT_EQ(stop, Stop::kBootFailed) << "INT 18h after five refused reads";
    EXPECT_EQ(reads.size(), 5u);
    for (const auto& read : reads) EXPECT_NE(read.Status, 0);
  }
  EXPECT_EQ(Calls(0x02).size(), 1u) << "only the boot manager's read by CHS";
}

INSTANTIATE_TEST_SUITE_P(Cases, LinearReadFallbackTest,
                         ::testing::Values(TFallbackCase{"BelowWithExtensions", true, false},
                                           TFallbackCase{"BeyondWithExtensions", true, true},
                                           TFallbackCase{"BelowWithoutExtensions", false, false},
                                           TFallbackCase{"BeyondWithoutExtensions", false, true}),
                         [](const auto& test) { return std::string(test.param.Name); });

// The fallback's packet read retries like its CHS read, each time for one sector.
TEST_F(LinearReadTest, FallbackRetriesTheExtendedRead) {
  PutBootSlot(mbr_, 2, kBeyond);
  manager_[0] = 0;
  ASSERT_EQ(PowerOn(true), Stop::kWaitingForKey);
  bios_->FailTransfers(0x80, 0x42, 3);
  bios_->PushKey(bios_key::kSpace);
  ASSERT_EQ(bios_->Continue(), Stop::kBootSector);
  ExpectBootSector(kBeyondId);
  const auto reads = Calls(0x42);
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(bios_->CountDiskCalls(0x00, 0x80), 3);
  ExpectPacketRead(reads.back(), kBeyondLba);
}

}  // namespace
}  // namespace veldor::boot_test
