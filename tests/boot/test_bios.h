// An emulated PC for the boot-time programs: an 8086-compatible CPU in 16-bit real mode
// (Unicorn) with one megabyte of memory and a small BIOS of our own that answers the services the
// programs use. The BIOS keeps an 80x25 text screen with a cursor, disk images with a C/H/S
// geometry, a scripted key queue and a tick clock that only the test advances; transfers can be
// made to fail on demand. The extended disk services (INT 13h 41h and 42h, reads by linear
// sector number through a disk address packet) are there when the test switches them on, as on
// every BIOS since the late 1990s; without them 41h and 42h fail as an older BIOS fails them.
//
// A run ends at the jump to 0000:7C00 (a boot sector is started), optionally at the jump to
// 0000:0800 (the boot manager is started), at INT 18h, when the program waits for a key that the
// queue does not hold, or when it only polls the keyboard and the clock (it waits for time). The
// test then reads registers, screen, memory and disks, adds keys or ticks and continues.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct uc_struct;

namespace veldor {

struct TBiosDiskGeometry {
  int Cylinders = 0;
  int Heads = 0;
  int Sectors = 0;  // per track
};

// Keys as INT 16h returns them: scan code in the high byte, character in the low byte.
namespace bios_key {
inline constexpr uint16_t kUp = 0x4800;
inline constexpr uint16_t kDown = 0x5000;
inline constexpr uint16_t kEnter = 0x1C0D;
inline constexpr uint16_t kA = 0x1E61;       // a
inline constexpr uint16_t kShiftA = 0x1E41;  // A
inline constexpr uint16_t kCtrlA = 0x1E01;
inline constexpr uint16_t kAltA = 0x1E00;
inline constexpr uint16_t kB = 0x3062;
inline constexpr uint16_t kSpace = 0x3920;
inline constexpr uint16_t kEscape = 0x011B;
inline constexpr uint16_t kLeft = 0x4B00;
}  // namespace bios_key

// Ticks from midnight to midnight, where the BIOS clock wraps to zero and sets its day flag.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

class TestBios {
 public:
  enum class Stop {
    kBootSector,      // about to run 0000:7C00 after a jump there
    kManager,         // about to run 0000:0800 (only with StopAtManager)
    kWaitingForKey,   // INT 16h function 00h with an empty key queue
    kWaitingForTime,  // nothing but keyboard and clock polls since the clock last changed
    kBootFailed,      // INT 18h
    kPowerCut,        // the power went off (CutPowerBeforeDiskCall); the machine stays off
    kFault,           // an unexpected service, an emulation error or the instruction limit
  };

  struct TRegisters {
    uint16_t Cs, Ip, Ds, Es, Ss, Sp, Ax, Bx, Cx, Dx, Si, Di, Flags;
    uint8_t Dl() const { return static_cast<uint8_t>(Dx); }
  };

  // One INT 13h call as the program made it. For the extended read (42h) Count, Es, Bx and Lba
  // come from the disk address packet at DS:SI: its count, buffer segment and offset, and its
  // linear sector.
  struct TDiskCall {
    uint8_t Function;  // AH
    uint8_t Count;     // AL
    uint16_t Cx;
    uint16_t Dx;
    uint16_t Es;
    uint16_t Bx;
    uint8_t Status;  // AH returned; 0 for success
    uint64_t Lba = 0;
  };

  // Any BIOS call, with the registers it was made with.
  struct TCall {
    uint8_t Vector;
    uint16_t Ax, Bx, Cx, Dx;
  };

  TestBios();
  ~TestBios();
  TestBios(const TestBios&) = delete;
  TestBios& operator=(const TestBios&) = delete;

  void AttachDisk(uint8_t drive, TBiosDiskGeometry geometry, std::vector<uint8_t> image);
  std::vector<uint8_t>& Disk(uint8_t drive);
  // The extended disk services: 41h answers BX = AA55h and `features` in CX (bit 0: the packet
  // functions), 42h reads. Off: both fail with status 01h (function not supported), as on older
  // BIOSes.
  void SetExtensions(bool on, uint16_t features = 0x0001) {
    extensions_ = on;
    extension_features_ = features;
  }
  // The next `attempts` calls of `function` (02h read, 03h write, 42h extended read) on `drive`
  // fail with `status`. A failed extended read sets the packet's count to 0, the sectors it
  // transferred, as the extended services specify.
  void FailTransfers(uint8_t drive, uint8_t function, int attempts, uint8_t status = 0x20);
  // The same, counting only the calls with these CX and DX (one sector's address).
  void FailTransfersAt(uint8_t drive, uint8_t function, uint16_t cx, uint16_t dx, int attempts,
                       uint8_t status = 0x20);

  // The power goes off when the program makes INT 13h call number `call` (0-based, resets
  // included), before the BIOS carries it out. The disk then holds exactly what the earlier calls
  // wrote: between two calls nothing else changes it, so cutting before each call in turn (and
  // letting the run end) covers every state a power loss or reset can leave.
  void CutPowerBeforeDiskCall(size_t call) { power_cut_call_ = call; }

  void PushKey(uint16_t key) { keys_.push_back(key); }
  size_t PendingKeys() const { return keys_.size(); }
  void SetTicks(uint32_t ticks);
  void AdvanceTicks(uint32_t ticks);
  uint32_t Ticks() const { return ticks_; }

  void StopAtManager(bool stop) { stop_at_manager_ = stop; }

  // From now on every instruction the programs execute is counted (the BIOS services answer
  // in the hooks and execute none). Slows emulation down; for measurements.
  void CountInstructions();
  uint64_t Instructions() const { return instructions_; }

  // Loads sector 1 of drive 80h to 0000:7C00 and runs it with DL = 80h, as the BIOS does.
  Stop PowerOn();
  // Runs on from the last stop.
  Stop Continue();

  const std::string& FaultText() const { return fault_; }
  TRegisters Registers() const;

  // Screen: characters of code page 437.
  uint8_t CharAt(int row, int column) const { return screen_[Cell(row, column)]; }
  uint8_t AttributeAt(int row, int column) const { return attributes_[Cell(row, column)]; }
  std::string Row(int row) const;
  std::string Text(int row, int column, int length) const;
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  int ModeSets() const { return mode_sets_; }
  // What an earlier program left on the screen, and where it left the cursor.
  void WriteScreen(int row, int column, const std::string& text);
  void SetCursor(int row, int column) {
    cursor_row_ = row;
    cursor_column_ = column;
  }

  std::vector<uint8_t> ReadMemory(uint32_t address, size_t size) const;
  void WriteMemory(uint32_t address, const std::vector<uint8_t>& bytes);

  const std::vector<TDiskCall>& DiskCalls() const { return disk_calls_; }
  int CountDiskCalls(uint8_t function, uint8_t drive) const;
  const std::vector<TCall>& Calls() const { return calls_; }
  int CountCalls(uint8_t vector, uint8_t function) const;

  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

 private:
  struct TDrive {
    TBiosDiskGeometry Geometry;
    std::vector<uint8_t> Image;
  };
  struct TFault {
    uint8_t Drive;
    uint8_t Function;
    int Remaining;
    uint8_t Status;
    bool AnyAddress = true;
    uint16_t Cx = 0;
    uint16_t Dx = 0;
  };

  static void OnInterrupt(uc_struct* uc, uint32_t vector, void* self);
  static void OnCode(uc_struct* uc, uint64_t address, uint32_t size, void* self);
  static void OnCount(uc_struct* uc, uint64_t address, uint32_t size, void* self);
  void Interrupt(uint32_t vector);
  void Video();
  void DiskService();
  void ExtendedDiskService(TDiskCall call);
  void Keyboard();
  void Clock();
  Stop Run();
  void Halt(Stop reason, std::string text = {});
  void SetCarry(bool carry);
  void SetZero(bool zero);
  uint16_t Reg(int reg) const;
  void SetReg(int reg, uint16_t value);
  void NoteBusy() { idle_clock_reads_ = 0; }

  static size_t Cell(int row, int column) { return static_cast<size_t>(row * kColumns + column); }
  void ClearScreen();
  void Teletype(uint8_t ch);
  void Scroll();

  uc_struct* uc_ = nullptr;
  std::map<uint8_t, TDrive> drives_;
  std::vector<TFault> faults_;
  std::deque<uint16_t> keys_;
  uint32_t ticks_ = 0;
  bool midnight_ = false;
  int idle_clock_reads_ = 0;
  bool stop_at_manager_ = false;
  bool extensions_ = false;
  uint16_t extension_features_ = 0x0001;
  size_t power_cut_call_ = SIZE_MAX;
  bool powered_off_ = false;
  bool counting_ = false;
  uint64_t instructions_ = 0;
  bool armed_ = false;  // the first instruction at 7C00 is the power-on start, not a hand-over
  bool stopped_ = false;
  Stop stop_ = Stop::kFault;
  std::string fault_;

  std::array<uint8_t, kRows * kColumns> screen_{};
  std::array<uint8_t, kRows * kColumns> attributes_{};
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  int mode_sets_ = 0;

  std::vector<TDiskCall> disk_calls_;
  std::vector<TCall> calls_;
};

}  // namespace veldor
