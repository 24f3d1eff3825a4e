// The test BIOS itself: the services behave as the boot-time programs' tests rely on. Each test
// runs a few hand-assembled instructions as sector 1.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "tests/boot/boot_disk.h"
#include "tests/boot/test_bios.h"

namespace veldor::boot_test {
namespace {

constexpr TBiosDiskGeometry kGeometry{4, 2, 18};

// xor ax,ax; mov ds,ax; mov es,ax
constexpr std::initializer_list<uint8_t> kZeroSegments{0x31, 0xC0, 0x8E, 0xD8, 0x8E, 0xC0};
constexpr uint8_t kInt18[] = {0xCD, 0x18};

void Append(std::vector<uint8_t>& code, std::initializer_list<uint8_t> bytes) {
  code.insert(code.end(), bytes);
}

void AppendWord(std::vector<uint8_t>& code, uint16_t w) {
  code.push_back(static_cast<uint8_t>(w));
  code.push_back(static_cast<uint8_t>(w >> 8));
}

// A small blank disk whose sector 1 holds `code` followed by INT 18h.
std::vector<uint8_t> DiskRunning(std::vector<uint8_t> code) {
  code.insert(code.end(), std::begin(kInt18), std::end(kInt18));
  std::vector<uint8_t> disk = BlankDisk(kGeometry);
  std::copy(code.begin(), code.end(), disk.begin());
  return disk;
}

// Runs `code` (followed by INT 18h) as the boot sector of a small disk.
class TestBiosTest : public ::testing::Test {
 protected:
  void Load(std::vector<uint8_t> code) {
    std::vector<uint8_t> disk = DiskRunning(std::move(code));
    for (int s = 1; s <= kGeometry.Sectors; ++s) {
      if (s > 1) PutSector(disk, kGeometry, {1, 1, s}, MakeBootSector(uint8_t(s)));
    }
    bios_.AttachDisk(0x80, kGeometry, disk);
  }
  uint16_t Word(uint32_t address) {
    std::vector<uint8_t> b = bios_.ReadMemory(address, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  TestBios bios_;
};

// mov ax,AX; mov cx,CX; mov dx,DX; mov bx,1000h; int 13h; pushf; pop [500h]; mov [502h],ax
std::vector<uint8_t> DiskProgram(uint16_t ax, uint16_t cx, uint16_t dx) {
  std::vector<uint8_t> code(kZeroSegments);
  code.push_back(0xB8);
  AppendWord(code, ax);
  code.push_back(0xB9);
  AppendWord(code, cx);
  code.push_back(0xBA);
  AppendWord(code, dx);
  Append(code, {0xBB, 0x00, 0x10, 0xCD, 0x13, 0x9C, 0x8F, 0x06, 0x00, 0x05, 0xA3, 0x02, 0x05});
  return code;
}

TEST_F(TestBiosTest, ReadsByCylinderHeadSector) {
  Load(DiskProgram(0x0202, 0x0103, 0x0180));  // two sectors from C1 H1 S3
  ASSERT_EQ(bios_.PowerOn(), TestBios::Stop::kBootFailed) << bios_.FaultText();
  EXPECT_EQ(Word(0x500) & 1, 0) << "carry";
  EXPECT_EQ(Word(0x502), 0x0002);
  std::vector<uint8_t>& disk = bios_.Disk(0x80);
  size_t at = SectorOffset(kGeometry, {1, 1, 3});
  EXPECT_EQ(bios_.ReadMemory(0x1000, 1024),
            std::vector<uint8_t>(disk.begin() + long(at), disk.begin() + long(at + 1024)));
}

TEST_F(TestBiosTest, RefusesTransfersOutsideTheTrackOrDisk) {
  struct Case {
    uint16_t Ax, Cx, Dx;
    uint8_t Status;  // 0: done; 04h: sector not found
  };
  for (Case c : {Case{0x0210, 0x0103, 0x0080, 0x00},     // sectors 3..18: last one fits
                 Case{0x0211, 0x0102, 0x0080, 0x00},     // sectors 2..18: fits
                 Case{0x0210, 0x0104, 0x0080, 0x04},     // past sector 18
                 Case{0x0201, 0x0013, 0x0080, 0x04},     // sector 19
                 Case{0x0201, 0x0001, 0x0280, 0x04},     // head 2
                 Case{0x0201, 0x0401, 0x0080, 0x04}}) {  // cylinder 4
    TestBios bios;
    bios.AttachDisk(0x80, kGeometry, DiskRunning(DiskProgram(c.Ax, c.Cx, c.Dx)));
    ASSERT_EQ(bios.PowerOn(), TestBios::Stop::kBootFailed);
    EXPECT_EQ(bios.DiskCalls().at(0).Status, c.Status) << std::hex << c.Ax << " " << c.Cx;
    std::vector<uint8_t> flags = bios.ReadMemory(0x500, 1);
    EXPECT_EQ(flags[0] & 1, c.Status != 0 ? 1 : 0) << "carry";
  }
}

TEST_F(TestBiosTest, FailsTheRequestedNumberOfAttempts) {
  Load(DiskProgram(0x0201, 0x0103, 0x0180));
  bios_.FailTransfers(0x80, 0x02, 2, 0x20);
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(bios_.PowerOn(), TestBios::Stop::kBootFailed);
    bool failed = run < 2;
    EXPECT_EQ(Word(0x500) & 1, failed ? 1 : 0) << run;
    EXPECT_EQ(Word(0x502), failed ? 0x2000 : 0x0001) << run;
  }
  EXPECT_EQ(bios_.CountDiskCalls(0x02, 0x80), 3);
}

TEST(TestBiosFaults, FailOnlyTheTransfersAtTheGivenAddress) {
  struct Case {
    uint16_t Cx, Dx;
    bool Fails;
  };
  for (Case c : {Case{0x0103, 0x0180, false},    // another sector
                 Case{0x0104, 0x0080, false},    // another head
                 Case{0x0104, 0x0181, false},    // another drive
                 Case{0x0104, 0x0180, true}}) {  // the address of the fault
    SCOPED_TRACE(c.Cx * 0x10000 + c.Dx);
    TestBios bios;
    bios.AttachDisk(0x80, kGeometry, DiskRunning(DiskProgram(0x0201, c.Cx, c.Dx)));
    bios.AttachDisk(0x81, kGeometry, BlankDisk(kGeometry));
    bios.FailTransfersAt(0x80, 0x02, 0x0104, 0x0180, 1);
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(bios.PowerOn(), TestBios::Stop::kBootFailed);
      EXPECT_EQ(bios.DiskCalls().back().Status, c.Fails && run == 0 ? 0x20 : 0) << run;
    }
  }
}

// mov ax,4100h; mov bx,55AAh; mov dx,0080h; int 13h; pushf; pop [500h]; mov [502h],ax;
// mov [504h],bx; mov [506h],cx
std::vector<uint8_t> ExtensionCheck() {
  std::vector<uint8_t> code(kZeroSegments);
  Append(code, {0xB8, 0x00, 0x41, 0xBB, 0xAA, 0x55, 0xBA, 0x80, 0x00, 0xCD, 0x13, 0x9C, 0x8F, 0x06,
                0x00, 0x05, 0xA3, 0x02, 0x05, 0x89, 0x1E, 0x04, 0x05, 0x89, 0x0E, 0x06, 0x05});
  return code;
}

TEST_F(TestBiosTest, ExtendedServicesAnswerOnlyWhenSwitchedOn) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    TestBios bios;
    bios.AttachDisk(0x80, kGeometry, DiskRunning(ExtensionCheck()));
    bios.SetExtensions(on);
    ASSERT_EQ(bios.PowerOn(), TestBios::Stop::kBootFailed) << bios.FaultText();
    const std::vector<uint8_t> m = bios.ReadMemory(0x500, 8);
    EXPECT_EQ(m[0] & 1, on ? 0 : 1) << "carry";
    if (on) {
      EXPECT_EQ(m[4] | m[5] << 8, 0xAA55);
      EXPECT_EQ(m[6] | m[7] << 8, 0x0001) << "the packet functions";
    } else {
      EXPECT_EQ(m[3], 0x01) << "function not supported";
    }
  }
}

// mov si,0600h; mov ax,4200h; mov dx,0080h; int 13h; pushf; pop [500h]; mov [502h],ax
std::vector<uint8_t> PacketRead() {
  std::vector<uint8_t> code(kZeroSegments);
  Append(code, {0xBE, 0x00, 0x06, 0xB8, 0x00, 0x42, 0xBA, 0x80, 0x00, 0xCD, 0x13, 0x9C, 0x8F, 0x06,
                0x00, 0x05, 0xA3, 0x02, 0x05});
  return code;
}

TEST_F(TestBiosTest, ReadsByLinearSectorFromAPacketAndZeroesItsCountOnFailure) {
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    TestBios bios;
    std::vector<uint8_t> disk = DiskRunning(PacketRead());
    PutSector(disk, kGeometry, {1, 1, 2}, MakeBootSector(0x21));  // linear sector 55
    PutSector(disk, kGeometry, {1, 1, 3}, MakeBootSector(0x22));
    bios.AttachDisk(0x80, kGeometry, disk);
    bios.SetExtensions(true);
    if (fail) bios.FailTransfers(0x80, 0x42, 1);
    // Two sectors from 55 to 0000:1000.
    bios.WriteMemory(0x600, {0x10, 0, 2, 0, 0x00, 0x10, 0, 0, 55, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(bios.PowerOn(), TestBios::Stop::kBootFailed) << bios.FaultText();
    const std::vector<uint8_t> m = bios.ReadMemory(0x500, 4);
    ASSERT_EQ(bios.DiskCalls().size(), 1u);
    const TestBios::TDiskCall& call = bios.DiskCalls()[0];
    EXPECT_EQ(call.Function, 0x42);
    EXPECT_EQ(call.Lba, 55u);
    EXPECT_EQ(call.Count, 2);
    EXPECT_EQ(call.Bx, 0x1000);
    if (fail) {
      EXPECT_EQ(m[0] & 1, 1);
      EXPECT_EQ(m[3], 0x20);
      EXPECT_EQ(bios.ReadMemory(0x602, 2), (std::vector<uint8_t>{0, 0})) << "none transferred";
    } else {
      EXPECT_EQ(m[0] & 1, 0);
      EXPECT_EQ(bios.ReadMemory(0x1000, 512), ToVector(MakeBootSector(0x21)));
      EXPECT_EQ(bios.ReadMemory(0x1200, 512), ToVector(MakeBootSector(0x22)));
    }
  }
}

TEST_F(TestBiosTest, PowerCutStopsBeforeTheDiskCallAndStaysOff) {
  // Writes 512 bytes of the memory fill at 1000h to C1 H1 S3.
  const std::vector<uint8_t> program = DiskProgram(0x0301, 0x0103, 0x0180);
  for (size_t cut : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(cut);
    TestBios bios;
    std::vector<uint8_t> disk = BlankDisk(kGeometry);
    std::copy(program.begin(), program.end(), disk.begin());
    disk[program.size()] = kInt18[0];
    disk[program.size() + 1] = kInt18[1];
    bios.AttachDisk(0x80, kGeometry, disk);
    bios.CutPowerBeforeDiskCall(cut);
    const TSector before = GetSector(disk, kGeometry, {1, 1, 3});
    if (cut == 0) {
      ASSERT_EQ(bios.PowerOn(), TestBios::Stop::kPowerCut);
      EXPECT_TRUE(bios.DiskCalls().empty());
      EXPECT_EQ(GetSector(bios.Disk(0x80), kGeometry, {1, 1, 3}), before);
      EXPECT_EQ(bios.Continue(), TestBios::Stop::kPowerCut);
      EXPECT_TRUE(bios.DiskCalls().empty());
    } else {
      ASSERT_EQ(bios.PowerOn(), TestBios::Stop::kBootFailed);
      ASSERT_EQ(bios.DiskCalls().size(), 1u);
      TSector written{};
      written.fill(0xE5);
      EXPECT_EQ(GetSector(bios.Disk(0x80), kGeometry, {1, 1, 3}), written);
    }
  }
}

TEST_F(TestBiosTest, ClockPassesMidnightWithTheDayFlag) {
  // mov ah,0; int 1Ah; mov [500h],dx; mov [502h],cx; mov [504h],al; mov ah,0; int 1Ah;
  // mov [505h],al
  std::vector<uint8_t> code(kZeroSegments);
  Append(code, {0xB4, 0x00, 0xCD, 0x1A, 0x89, 0x16, 0x00, 0x05, 0x89, 0x0E, 0x02,
                0x05, 0xA2, 0x04, 0x05, 0xB4, 0x00, 0xCD, 0x1A, 0xA2, 0x05, 0x05});
  Load(code);
  bios_.SetTicks(kTicksPerDay - 3);
  bios_.AdvanceTicks(5);
  // Two clock reads with nothing between them: the program only waits for time.
  ASSERT_EQ(bios_.PowerOn(), TestBios::Stop::kWaitingForTime);
  ASSERT_EQ(bios_.Continue(), TestBios::Stop::kBootFailed);
  EXPECT_EQ(Word(0x500), 2);
  EXPECT_EQ(Word(0x502), 0);
  EXPECT_EQ(bios_.ReadMemory(0x504, 2), (std::vector<uint8_t>{1, 0})) << "flag once, then clear";
}

TEST_F(TestBiosTest, WaitsForAKeyAndHandsItOver) {
  // mov ah,1; int 16h; pushf; pop [502h]; mov ah,0; int 16h; mov [500h],ax
  std::vector<uint8_t> code(kZeroSegments);
  Append(code, {0xB4, 0x01, 0xCD, 0x16, 0x9C, 0x8F, 0x06, 0x02, 0x05, 0xB4, 0x00, 0xCD, 0x16, 0xA3,
                0x00, 0x05});
  Load(code);
  ASSERT_EQ(bios_.PowerOn(), TestBios::Stop::kWaitingForKey);
  EXPECT_NE(Word(0x502) & 0x40, 0) << "zero flag: no key waiting";
  bios_.PushKey(bios_key::kEnter);
  ASSERT_EQ(bios_.Continue(), TestBios::Stop::kBootFailed);
  EXPECT_EQ(Word(0x500), bios_key::kEnter);
  EXPECT_EQ(bios_.PendingKeys(), 0u);
}

TEST_F(TestBiosTest, TeletypeWrapsAndScrolls) {
  // mov ah,2; mov bx,0; mov dx,184Eh; int 10h; then teletype X, Y, Z
  std::vector<uint8_t> code(kZeroSegments);
  Append(code, {0xB4, 0x02, 0xBB, 0x00, 0x00, 0xBA, 0x4E, 0x18, 0xCD, 0x10});
  for (uint8_t ch : {uint8_t{'X'}, uint8_t{'Y'}, uint8_t{'Z'}})
    Append(code, {0xB8, ch, 0x0E, 0xCD, 0x10});
  Load(code);
  bios_.WriteScreen(0, 0, "top");
  bios_.WriteScreen(1, 0, "second");
  ASSERT_EQ(bios_.PowerOn(), TestBios::Stop::kBootFailed);
  EXPECT_EQ(bios_.Text(0, 0, 6), "second");
  EXPECT_EQ(bios_.Text(23, 78, 2), "XY");
  EXPECT_EQ(bios_.Text(24, 0, 2), "Z ");
  EXPECT_EQ(bios_.CursorRow(), 24);
  EXPECT_EQ(bios_.CursorColumn(), 1);
}

}  // namespace
}  // namespace veldor::boot_test

namespace veldor::boot_test {
namespace {

TEST_F(TestBiosTest, CountsTheInstructionsTheProgramExecutes) {
  // Three instructions, a loop of two instructions run three times, then INT 18h.
  std::vector<uint8_t> code(kZeroSegments);
  Append(code, {0xB9, 0x03, 0x00,  // mov cx,3
                0x90,              // nop
                0xE2, 0xFD});      // loop back to the nop
  Load(code);
  bios_.CountInstructions();
  ASSERT_EQ(bios_.PowerOn(), TestBios::Stop::kBootFailed) << bios_.FaultText();
  EXPECT_EQ(bios_.Instructions(), 3u + 1u + 3u * 2u + 1u);
}

}  // namespace
}  // namespace veldor::boot_test
