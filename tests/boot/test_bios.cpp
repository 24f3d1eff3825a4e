/*
 * Runs 16-bit boot code in the Unicorn emulator and answers its BIOS interrupts from C++ state:
 * disk images, a key queue, a tick count and a text screen. PowerOn copies the first sector of
 * drive 80h into memory, so that drive must be attached before; Continue goes on from the
 * registers as they stand. Both use Run, which emulates until a hook or a service calls Halt with
 * the reason for the stop. Interrupt logs each call with its registers and hands it to the service
 * for its vector, which leaves its results in registers and flags.
 */
#include "tests/boot/test_bios.h"

#include <unicorn/unicorn.h>

#include "generated/track_zero_layout.h"

#include <stdexcept>

namespace veldor {

namespace {

// Real mode's first megabyte. It is also the bound for disk transfers and the end address given to
// the emulator.
constexpr uint32_t kMemorySize = 0x100000;
// Where the BIOS loads a boot sector and starts it, and where the loader starts the manager.
constexpr uint32_t kBootSector = boot_memory::kBootBuffer;
constexpr uint32_t kManager = boot_memory::kManager;
// Applies to each Run, so a program caught in an endless loop ends as a kFault stop instead of
// hanging the test.
constexpr uint64_t kInstructionLimit = 5'000'000;
// What lies in memory that nobody wrote, so that a program relying on zeros shows it.
constexpr uint8_t kMemoryFill = 0xE5;
constexpr uint8_t kDefaultAttribute = 0x07;
// Clock reads in a row with nothing else done: the program only waits for time to pass.
constexpr int kIdleClockReads = 2;

constexpr uint8_t kStatusBadCommand = 0x01;
constexpr uint8_t kStatusSectorNotFound = 0x04;
constexpr uint8_t kStatusTimeout = 0x80;

// INT 13h reports failure in the carry flag, and INT 16h function 01h reports an empty key queue
// in the zero flag.
constexpr uint32_t kCarryFlag = 0x0001;
constexpr uint32_t kZeroFlag = 0x0040;

void Check(uc_err err, const char* what) {
  if (err != UC_ERR_OK) {
    throw std::runtime_error(std::string(what) + ": " + uc_strerror(err));
  }
}

uint8_t Low(uint16_t v) {
  return static_cast<uint8_t>(v);
}
uint8_t High(uint16_t v) {
  return static_cast<uint8_t>(v >> 8);
}

}  // namespace

TestBios::TestBios() {
  Check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
  Check(uc_mem_map(uc_, 0, kMemorySize, UC_PROT_ALL), "uc_mem_map");
  // The fill starts at 500h, above the interrupt vector table and the BIOS data area, which are
  // not filled.
  std::vector<uint8_t> fill(kMemorySize - 0x500, kMemoryFill);
  Check(uc_mem_write(uc_, 0x500, fill.data(), fill.size()), "uc_mem_write");
  uc_hook hook;
  // A begin address above the end address (1, 0) makes Unicorn call the hook wherever the event
  // occurs. The two code hooks below have equal bounds and so fire at one address each.
  Check(uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&TestBios::OnInterrupt), this,
                    1, 0),
        "hook interrupts");
  Check(uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&TestBios::OnCode), this,
                    kBootSector, kBootSector),
        "hook 7C00");
  Check(uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&TestBios::OnCode), this,
                    kManager, kManager),
        "hook 0800");
  ClearScreen();
  mode_sets_ = 0;
}

TestBios::~TestBios() {
  uc_close(uc_);
}

// Attaching a drive number again replaces its geometry and image.
void TestBios::AttachDisk(uint8_t drive, TBiosDiskGeometry geometry, std::vector<uint8_t> image) {
  drives_[drive] = TDrive{geometry, std::move(image)};
}

// Returns the live image, so a test sees what the program wrote. A drive that was not attached
// throws.
std::vector<uint8_t>& TestBios::Disk(uint8_t drive) {
  return drives_.at(drive).Image;
}

void TestBios::FailTransfers(uint8_t drive, uint8_t function, int attempts, uint8_t status) {
  faults_.push_back(TFault{drive, function, attempts, status});
}

// CX and DX are compared whole, so a transfer of several sectors matches by its first sector only.
// Cylinder 10, head 0, sector 1 on drive 80h is CX 0A01h and DX 0080h.
void TestBios::FailTransfersAt(uint8_t drive, uint8_t function, uint16_t cx, uint16_t dx,
                               int attempts, uint8_t status) {
  faults_.push_back(TFault{drive, function, attempts, status, false, cx, dx});
}

// Unlike AdvanceTicks, this leaves the midnight flag as it is, even when the value wraps.
void TestBios::SetTicks(uint32_t ticks) {
  ticks_ = ticks % kTicksPerDay;
  NoteBusy();
}

void TestBios::AdvanceTicks(uint32_t ticks) {
  // The sum is 64 bits wide so that it cannot overflow before the wrap. Five ticks before
  // midnight, an advance of 7 leaves ticks_ at 2 and sets the midnight flag.
  uint64_t next = uint64_t{ticks_} + ticks;
  if (next >= kTicksPerDay) midnight_ = true;
  ticks_ = static_cast<uint32_t>(next % kTicksPerDay);
  NoteBusy();
}

TestBios::Stop TestBios::PowerOn() {
  std::vector<uint8_t>& disk = Disk(0x80);
  Check(uc_mem_write(uc_, kBootSector, disk.data(), 512), "load sector 1");
  // Values a BIOS might leave; the loader must set up every one it relies on.
  SetReg(UC_X86_REG_CS, 0);
  SetReg(UC_X86_REG_IP, kBootSector);
  SetReg(UC_X86_REG_DS, 0x0040);
  SetReg(UC_X86_REG_ES, 0x1234);
  SetReg(UC_X86_REG_SS, 0x0030);
  SetReg(UC_X86_REG_SP, 0x00F0);
  SetReg(UC_X86_REG_DX, 0x0080);
  SetReg(UC_X86_REG_SI, 0x5555);
  SetReg(UC_X86_REG_DI, 0xAAAA);
  // 0200h is the interrupt flag, 0400h the direction flag and 0002h a bit that always reads as 1.
  // With the direction flag set, string instructions walk downwards until the loader clears it.
  uint32_t flags = 0x0602;  // interrupts on and the direction flag set
  Check(uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags), "flags");
  // The loader itself starts at the hooked address, so OnCode must let the first hit pass.
  armed_ = false;
  return Run();
}

TestBios::Stop TestBios::Continue() {
  return Run();
}

TestBios::Stop TestBios::Run() {
  // After a power cut nothing more is executed; each further call reports the cut again.
  if (powered_off_) return Stop::kPowerCut;
  stopped_ = false;
  fault_.clear();
  uint32_t start = uint32_t{Reg(UC_X86_REG_CS)} * 16 + Reg(UC_X86_REG_IP);
  // The 0 means no time limit. Unicorn returns UC_ERR_OK both after uc_emu_stop and when the
  // instruction count runs out, so stopped_ has to tell the two apart.
  uc_err err = uc_emu_start(uc_, start, kMemorySize, 0, kInstructionLimit);
  if (err != UC_ERR_OK) {
    Halt(Stop::kFault, std::string("emulation error: ") + uc_strerror(err));
  } else if (!stopped_) {
    Halt(Stop::kFault, "instruction limit reached");
  }
  return stop_;
}

// This records the reason and asks the emulator to stop, but the calling service runs on, so it
// must return without touching registers that the stop should preserve.
void TestBios::Halt(Stop reason, std::string text) {
  stop_ = reason;
  fault_ = std::move(text);
  stopped_ = true;
  uc_emu_stop(uc_);
}

void TestBios::OnInterrupt(uc_struct*, uint32_t vector, void* self) {
  static_cast<TestBios*>(self)->Interrupt(vector);
}

void TestBios::OnCode(uc_struct*, uint64_t address, uint32_t, void* self) {
  auto* bios = static_cast<TestBios*>(self);
  // The hook runs before the instruction at its address. The first hit is the loader's start; the
  // next means that control went to a loaded boot sector, none of which has run yet.
  if (address == kBootSector) {
    if (!bios->armed_) {
      bios->armed_ = true;
      return;
    }
    bios->Halt(Stop::kBootSector);
  } else if (address == kManager && bios->stop_at_manager_) {
    bios->Halt(Stop::kManager);
  }
}

void TestBios::CountInstructions() {
  // A second hook would count each instruction twice. Counting starts with this call, not at
  // power-on.
  if (counting_) return;
  uc_hook hook;
  Check(uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&TestBios::OnCount), this, 1,
                    0),
        "count instructions");
  counting_ = true;
}

void TestBios::OnCount(uc_struct*, uint64_t, uint32_t, void* self) {
  ++static_cast<TestBios*>(self)->instructions_;
}

void TestBios::Interrupt(uint32_t vector) {
  uint16_t ax = Reg(UC_X86_REG_AX);
  // Logged before the service runs, because the service overwrites these registers with its
  // results.
  calls_.push_back(TCall{static_cast<uint8_t>(vector), ax, Reg(UC_X86_REG_BX), Reg(UC_X86_REG_CX),
                         Reg(UC_X86_REG_DX)});
  switch (vector) {
    case 0x10:
      NoteBusy();
      Video();
      break;
    case 0x13:
      NoteBusy();
      DiskService();
      break;
    // Keyboard and Clock decide about NoteBusy themselves, since polling for a key or reading the
    // time can be mere waiting.
    case 0x16:
      Keyboard();
      break;
    case 0x18:
      NoteBusy();
      Halt(Stop::kBootFailed);
      break;
    case 0x1A:
      Clock();
      break;
    default:
      Halt(Stop::kFault, "unexpected INT " + std::to_string(vector));
  }
}

void TestBios::Video() {
  uint16_t ax = Reg(UC_X86_REG_AX);
  switch (High(ax)) {
    case 0x00:
      if (Low(ax) != 0x03) {
        Halt(Stop::kFault, "unexpected video mode " + std::to_string(Low(ax)));
        return;
      }
      ++mode_sets_;
      ClearScreen();
      break;
    case 0x02: {
      uint16_t dx = Reg(UC_X86_REG_DX);
      // BH is the page, DH the row and DL the column. Refusing positions off the screen here keeps
      // Teletype's cell index in range.
      if (High(Reg(UC_X86_REG_BX)) != 0 || High(dx) >= kRows || Low(dx) >= kColumns) {
        Halt(Stop::kFault, "cursor outside page 0");
        return;
      }
      cursor_row_ = High(dx);
      cursor_column_ = Low(dx);
      break;
    }
    case 0x0E:
      Teletype(Low(ax));
      break;
    default:
      Halt(Stop::kFault, "unexpected INT 10h function " + std::to_string(High(ax)));
  }
}

void TestBios::DiskService() {
  uint16_t ax = Reg(UC_X86_REG_AX);
  uint16_t cx = Reg(UC_X86_REG_CX);
  uint16_t dx = Reg(UC_X86_REG_DX);
  uint16_t es = Reg(UC_X86_REG_ES);
  uint16_t bx = Reg(UC_X86_REG_BX);
  uint8_t function = High(ax);
  uint8_t count = Low(ax);
  uint8_t drive = Low(dx);
  TDiskCall call{function, count, cx, dx, es, bx, 0, 0};
  // disk_calls_ holds the completed calls, so the value is a zero-based index: 2 lets two calls
  // finish and cuts the third before it touches the image. Resets and extended calls count too,
  // and the cut call is not logged.
  if (disk_calls_.size() == power_cut_call_) {
    powered_off_ = true;
    Halt(Stop::kPowerCut);
    return;
  }

  // Status goes to AH and the sector count to AL. Status 04h with nothing done gives AX = 0400h
  // and sets carry.
  auto finish = [&](uint8_t status, uint8_t done) {
    call.Status = status;
    disk_calls_.push_back(call);
    SetReg(UC_X86_REG_AX, static_cast<uint16_t>(status << 8 | done));
    SetCarry(status != 0);
  };

  if (function == 0x00) {
    finish(drives_.count(drive) ? 0 : kStatusTimeout, 0);
    return;
  }
  if (function == 0x41 || function == 0x42) {
    ExtendedDiskService(call);
    return;
  }
  if (function != 0x02 && function != 0x03) {
    Halt(Stop::kFault, "unexpected INT 13h function " + std::to_string(function));
    return;
  }
  auto it = drives_.find(drive);
  if (it == drives_.end()) {
    finish(kStatusTimeout, 0);
    return;
  }
  // Faults are tried in the order they were added, and a used-up one is skipped. This happens
  // before the image is touched, so a failed write changes nothing on the disk.
  for (TFault& fault : faults_) {
    if (fault.Drive == drive && fault.Function == function && fault.Remaining > 0 &&
        (fault.AnyAddress || (fault.Cx == cx && fault.Dx == dx))) {
      --fault.Remaining;
      finish(fault.Status, 0);
      return;
    }
  }
  const TBiosDiskGeometry& g = it->second.Geometry;
  // CL holds the sector in its low six bits and cylinder bits 8 and 9 in its top two; CH holds the
  // rest. CX = 2C41h gives sector 1 and cylinder 2Ch + 100h = 300.
  int sector = cx & 0x3F;
  int cylinder = (cx >> 8) | ((cx & 0xC0) << 2);
  int head = High(dx);
  // Unlike function 42h below, a count of 0 is an error here.
  if (count == 0) {
    finish(kStatusBadCommand, 0);
    return;
  }
  // Like most BIOSes, a transfer stays inside one track.
  if (sector < 1 || sector + count - 1 > g.Sectors || head >= g.Heads || cylinder >= g.Cylinders) {
    finish(kStatusSectorNotFound, 0);
    return;
  }
  // Sectors count from 1, cylinders and heads from 0. With 2 heads and 20 sectors, cylinder 20,
  // head 1, sector 1 is (20 * 2 + 1) * 20 + 0 = 820.
  size_t lba =
      (size_t(cylinder) * size_t(g.Heads) + size_t(head)) * size_t(g.Sectors) + size_t(sector - 1);
  size_t offset = lba * 512;
  size_t bytes = size_t{count} * 512;
  std::vector<uint8_t>& image = it->second.Image;
  // An image may be shorter than its geometry says; sectors beyond its end are reported as not
  // found.
  if (offset + bytes > image.size()) {
    finish(kStatusSectorNotFound, 0);
    return;
  }
  uint32_t address = uint32_t{es} * 16 + bx;
  if (address + bytes > kMemorySize) {
    finish(kStatusBadCommand, 0);
    return;
  }
  if (function == 0x02) {
    Check(uc_mem_write(uc_, address, image.data() + offset, bytes), "disk read");
  } else {
    Check(uc_mem_read(uc_, address, image.data() + offset, bytes), "disk write");
  }
  finish(0, count);
}

// Takes the call by value: function 42h replaces its count, buffer and sector number with those
// from the packet before it is logged.
void TestBios::ExtendedDiskService(TDiskCall call) {
  const uint8_t function = call.Function;
  const uint8_t drive = Low(call.Dx);
  auto it = drives_.find(drive);
  // Diskette numbers, below 80h, get no extensions even when a disk is attached there.
  const bool served = extensions_ && it != drives_.end() && drive >= 0x80;
  auto finish = [&](uint8_t status) {
    call.Status = status;
    disk_calls_.push_back(call);
    SetReg(UC_X86_REG_AX, static_cast<uint16_t>(status << 8 | Low(Reg(UC_X86_REG_AX))));
    SetCarry(status != 0);
  };
  if (!served) {
    finish(kStatusBadCommand);
    return;
  }
  if (function == 0x41) {
    if (Reg(UC_X86_REG_BX) != 0x55AA) {
      finish(kStatusBadCommand);
      return;
    }
    // This has to come before the registers below: finish writes the status into AH and would wipe
    // out the version.
    finish(0);
    SetReg(UC_X86_REG_AX, 0x3000);  // version 3.0
    SetReg(UC_X86_REG_BX, 0xAA55);
    SetReg(UC_X86_REG_CX, extension_features_);
    SetReg(UC_X86_REG_DX, static_cast<uint16_t>(0x0100 | drive));  // DH: the extension version
    return;
  }
  // 42h: the disk address packet at DS:SI.
  const uint32_t packet = uint32_t{Reg(UC_X86_REG_DS)} * 16 + Reg(UC_X86_REG_SI);
  std::vector<uint8_t> p = ReadMemory(packet, 16);
  // Packet fields are little-endian: the count at 2, the buffer's offset at 4 and segment at 6,
  // the sector number in eight bytes from 8.
  const uint16_t count = static_cast<uint16_t>(p[2] | p[3] << 8);
  // The log keeps the low byte only, while the transfer uses all 16 bits: a count of 256 is logged
  // as 0.
  call.Count = static_cast<uint8_t>(count);
  call.Bx = static_cast<uint16_t>(p[4] | p[5] << 8);
  call.Es = static_cast<uint16_t>(p[6] | p[7] << 8);
  call.Lba = 0;
  // Goes from the highest byte, p[15], down to p[8]. With p[9] = 12h, p[8] = 34h and the rest 0
  // the result is 1234h.
  for (int i = 7; i >= 0; --i) call.Lba = call.Lba << 8 | p[size_t(8 + i)];
  auto fail = [&](uint8_t status) {
    WriteMemory(packet + 2, {0, 0});  // nothing transferred
    finish(status);
  };
  // Bit 0 of the features that function 41h returns in CX announces the packet calls, so without
  // it 42h is refused.
  if (p[0] < 0x10 || !(extension_features_ & 0x0001)) {
    fail(kStatusBadCommand);
    return;
  }
  // Faults are matched here by drive and function alone, without regard to the address.
  for (TFault& fault : faults_) {
    if (fault.Drive == drive && fault.Function == function && fault.Remaining > 0) {
      --fault.Remaining;
      fail(fault.Status);
      return;
    }
  }
  // A count of 0 transfers nothing and succeeds, as some BIOSes have it: a program that retries
  // with the count a failed call left in its packet then reads nothing.
  std::vector<uint8_t>& image = it->second.Image;
  const uint64_t bytes = uint64_t{count} * 512;
  // The sector number is tested first, so the subtraction cannot wrap. In an image of 10 sectors,
  // 2 sectors from sector 9 need 1024 bytes where 512 are left, and the call fails.
  if (call.Lba > image.size() / 512 || bytes > image.size() - call.Lba * 512) {
    fail(kStatusSectorNotFound);
    return;
  }
  const uint32_t address = uint32_t{call.Es} * 16 + call.Bx;
  if (address + bytes > kMemorySize) {
    fail(kStatusBadCommand);
    return;
  }
  if (bytes != 0) {
    Check(uc_mem_write(uc_, address, image.data() + call.Lba * 512, bytes), "disk read");
  }
  finish(0);
}

void TestBios::Keyboard() {
  uint8_t function = High(Reg(UC_X86_REG_AX));
  // Function 01h only looks: the key stays in the queue until function 00h takes it. An empty poll
  // skips NoteBusy, so a loop of key polls and clock reads still counts as waiting for time.
  if (function == 0x01) {
    if (keys_.empty()) {
      SetZero(true);
    } else {
      NoteBusy();
      SetReg(UC_X86_REG_AX, keys_.front());
      SetZero(false);
    }
    return;
  }
  NoteBusy();
  if (function != 0x00) {
    Halt(Stop::kFault, "unexpected INT 16h function " + std::to_string(function));
    return;
  }
  if (keys_.empty()) {
    // Wait: run the INT 16h again when the test continues with a key in the queue.
    calls_.pop_back();
    // INT 16h is two bytes long and IP already points past it. The repeated instruction logs its
    // call anew, which is why the first entry was taken out.
    SetReg(UC_X86_REG_IP, static_cast<uint16_t>(Reg(UC_X86_REG_IP) - 2));
    Halt(Stop::kWaitingForKey);
    return;
  }
  SetReg(UC_X86_REG_AX, keys_.front());
  keys_.pop_front();
}

void TestBios::Clock() {
  uint8_t function = High(Reg(UC_X86_REG_AX));
  if (function != 0x00) {
    NoteBusy();
    Halt(Stop::kFault, "unexpected INT 1Ah function " + std::to_string(function));
    return;
  }
  SetReg(UC_X86_REG_CX, static_cast<uint16_t>(ticks_ >> 16));
  SetReg(UC_X86_REG_DX, static_cast<uint16_t>(ticks_));
  // AL tells whether midnight has passed since the last read; reading clears the flag, so each
  // passing is reported once.
  SetReg(UC_X86_REG_AX, midnight_ ? 1 : 0);
  midnight_ = false;
  // The registers are already set, so Continue goes on behind the INT with this reading. Reading
  // does not advance ticks_; the test has to move the time.
  if (++idle_clock_reads_ >= kIdleClockReads) {
    idle_clock_reads_ = 0;
    Halt(Stop::kWaitingForTime);
  }
}

// Changes the live flags, not a copy on the stack: the hook stands in for the handler, so no IRET
// restores flags afterwards. The other bits are kept.
void TestBios::SetCarry(bool carry) {
  uint32_t flags = 0;
  Check(uc_reg_read(uc_, UC_X86_REG_EFLAGS, &flags), "read flags");
  flags = carry ? (flags | kCarryFlag) : (flags & ~kCarryFlag);
  Check(uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags), "write flags");
}

void TestBios::SetZero(bool zero) {
  uint32_t flags = 0;
  Check(uc_reg_read(uc_, UC_X86_REG_EFLAGS, &flags), "read flags");
  flags = zero ? (flags | kZeroFlag) : (flags & ~kZeroFlag);
  Check(uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags), "write flags");
}

// Unicorn stores 16 or 32 bits depending on the register; a zeroed 32-bit buffer takes both.
uint16_t TestBios::Reg(int reg) const {
  uint32_t value = 0;
  Check(uc_reg_read(uc_, reg, &value), "read register");
  return static_cast<uint16_t>(value);
}

// The value is widened to 32 bits so that Unicorn never reads past it, whatever size it takes for
// the register.
void TestBios::SetReg(int reg, uint16_t value) {
  uint32_t wide = value;
  Check(uc_reg_write(uc_, reg, &wide), "write register");
}

TestBios::TRegisters TestBios::Registers() const {
  uint32_t flags = 0;
  Check(uc_reg_read(uc_, UC_X86_REG_EFLAGS, &flags), "read flags");
  // The initializers are positional and must keep the order of the fields in TRegisters.
  return TRegisters{Reg(UC_X86_REG_CS),          Reg(UC_X86_REG_IP), Reg(UC_X86_REG_DS),
                    Reg(UC_X86_REG_ES),          Reg(UC_X86_REG_SS), Reg(UC_X86_REG_SP),
                    Reg(UC_X86_REG_AX),          Reg(UC_X86_REG_BX), Reg(UC_X86_REG_CX),
                    Reg(UC_X86_REG_DX),          Reg(UC_X86_REG_SI), Reg(UC_X86_REG_DI),
                    static_cast<uint16_t>(flags)};
}

std::string TestBios::Row(int row) const {
  return Text(row, 0, kColumns);
}

std::string TestBios::Text(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(CharAt(row, column + i));
  return text;
}

// Changes characters only; attributes and the cursor stay as they are.
void TestBios::WriteScreen(int row, int column, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    screen_[Cell(row, column) + i] = static_cast<uint8_t>(text[i]);
  }
}

std::vector<uint8_t> TestBios::ReadMemory(uint32_t address, size_t size) const {
  std::vector<uint8_t> bytes(size);
  Check(uc_mem_read(uc_, address, bytes.data(), size), "read memory");
  return bytes;
}

void TestBios::WriteMemory(uint32_t address, const std::vector<uint8_t>& bytes) {
  Check(uc_mem_write(uc_, address, bytes.data(), bytes.size()), "write memory");
}

// Failed calls count as well, since each completed call is logged whatever its status.
int TestBios::CountDiskCalls(uint8_t function, uint8_t drive) const {
  int n = 0;
  for (const TDiskCall& call : disk_calls_) {
    if (call.Function == function && Low(call.Dx) == drive) ++n;
  }
  return n;
}

// A key read that had to wait counts once, however often the test continued it.
int TestBios::CountCalls(uint8_t vector, uint8_t function) const {
  int n = 0;
  for (const TCall& call : calls_) {
    if (call.Vector == vector && High(call.Ax) == function) ++n;
  }
  return n;
}

void TestBios::ClearScreen() {
  screen_.fill(' ');
  attributes_.fill(kDefaultAttribute);
  cursor_row_ = 0;
  cursor_column_ = 0;
}

void TestBios::Scroll() {
  // Going from the top down, each row is copied up before it is overwritten itself.
  for (int row = 1; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      screen_[Cell(row - 1, column)] = screen_[Cell(row, column)];
      attributes_[Cell(row - 1, column)] = attributes_[Cell(row, column)];
    }
  }
  for (int column = 0; column < kColumns; ++column) {
    screen_[Cell(kRows - 1, column)] = ' ';
    attributes_[Cell(kRows - 1, column)] = kDefaultAttribute;
  }
}

void TestBios::Teletype(uint8_t ch) {
  switch (ch) {
    case 0x0D:
      cursor_column_ = 0;
      return;
    // A line feed keeps the column, so a new line needs the carriage return too.
    case 0x0A:
      ++cursor_row_;
      break;
    case 0x08:
      if (cursor_column_ > 0) --cursor_column_;
      return;
    case 0x07:
      return;
    default:
      // The teletype service writes the character only; the cell keeps its attribute.
      screen_[Cell(cursor_row_, cursor_column_)] = ch;
      if (++cursor_column_ == kColumns) {
        cursor_column_ = 0;
        ++cursor_row_;
      }
  }
  // Both a line feed and a wrap after the last column can move below the screen; scrolling one row
  // brings the cursor back to the bottom row, so it is in range for the next character.
  if (cursor_row_ == kRows) {
    Scroll();
    cursor_row_ = kRows - 1;
  }
}

}  // namespace veldor
