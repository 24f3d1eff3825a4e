// veldor beside cfdisk (util-linux), each in the same kind of terminal (a pseudo-terminal kept
// by libvterm, 80x25) on the same disk image, doing the same work on both sides: the first
// screen, a move in the list (Down, then Up), a box opened and closed again (veldor's About box,
// cfdisk's partition type list). For each: the time until the screen is complete and the bytes
// the program writes to the terminal for it; besides, the peak memory and how often the
// program wakes up while it waits for a key.
//
// A screen is complete when every cell (character, colours, bold, reverse) is what it is once
// the program has settled: for veldor, once it sleeps in its key wait with all its output read;
// for cfdisk, once nothing has changed for half a second (so its partition info box, drawn
// after it probed the file systems, is part of its first screen). Each piece of output is
// timed as it is read, and the screen after it kept; the step's time ends at the piece after
// which the screen stayed the settled one.
//
// Each round runs both programs, in turns: veldor first in even rounds, cfdisk first in odd
// ones. Times and wake-ups are given as min / median / max over the rounds.
//
//   bench_first_screen IMAGE [ROUNDS]     all figures (11 rounds unless ROUNDS)
//   bench_first_screen --bytes IMAGE      the bytes per screen alone, from one round
//
// IMAGE is written anew (and again before each run): track 0 with the boot manager installed,
// a FAT 16 partition and an ext4 partition, made by mkfs.fat and mkfs.ext4.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/bench/cfdisk_path.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"

namespace {

using namespace veldor;
using namespace veldor::e2e;
using Clock = std::chrono::steady_clock;

// ---- The disk image.

constexpr int kSectorsPerCylinder = 16 * 63;
// Cylinders 0-39 (from head 1) and 40-79 of the 80,16,63 geometry.
constexpr long kFatStart = 63, kFatSectors = 40L * kSectorsPerCylinder - 63;
constexpr long kExtStart = 40L * kSectorsPerCylinder, kExtSectors = 40L * kSectorsPerCylinder;

bool RunTool(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Only whether it worked counts (mkfs.fat warns that the image is larger than its file
    // system, which is so by design).
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    // The tools live in /usr/sbin, which a user's PATH may lack.
    setenv("PATH", "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
  return false;
}

bool MakeImage(const std::string& path) {
  WriteImage(path, InstalledDisk({{CylinderEntry(0x06, 0, 39), "DOS"},
                                  {CylinderEntry(0x83, 40, 79), "LINUX"}},
                                 {CylinderEntry(0x06, 0, 39), CylinderEntry(0x83, 40, 79)}));
  const auto size = std::filesystem::file_size(path);
  const bool made =
      RunTool({"mkfs.fat", "-F", "16", "-n", "DOS", "-h", std::to_string(kFatStart), "-g", "16/63",
               "--offset", std::to_string(kFatStart), path, std::to_string(kFatSectors / 2)}) &&
      RunTool({"mkfs.ext4", "-q", "-F", "-L", "LINUX", "-E",
               "offset=" + std::to_string(kExtStart * 512), path,
               std::to_string(kExtSectors / 2) + "k"});
  if (made && std::filesystem::file_size(path) != size) {
    std::fprintf(stderr, "mkfs changed the size of %s\n", path.c_str());
    return false;
  }
  return made;
}

// ---- Screens and their output.

// Every cell of the screen: its character, colours, bold and reverse.
std::string Cells(const TTerminal& t) {
  std::string cells;
  for (int r = 0; r < t.Rows(); ++r)
    for (int c = 0; c < t.Cols(); ++c) {
      const TCell cell = t.Cell(r, c);
      cells += cell.Text;
      const int attributes[] = {cell.Foreground, cell.Background, cell.Bold, cell.Reverse};
      cells.append(reinterpret_cast<const char*>(attributes), sizeof attributes);
    }
  return cells;
}

// One piece of output as it was read, and the screen after it.
struct TPiece {
  Clock::time_point At;
  size_t Bytes = 0;
  std::string Screen;
};

// What a step took: the time until its screen was complete, and its bytes.
struct TStep {
  bool Ok = false;
  double Ms = 0;
  size_t Bytes = 0;
};

// The step that began at `from` and wrote `pieces` was complete at the first piece after which
// the screen stayed `settled`.
TStep Completed(const std::vector<TPiece>& pieces, Clock::time_point from,
                const std::string& settled) {
  TStep step;
  size_t first = pieces.size();
  while (first > 0 && pieces[first - 1].Screen == settled) --first;
  if (first == pieces.size()) return step;  // nothing drawn, or not the settled screen
  step.Ok = true;
  step.Ms = std::chrono::duration<double, std::milli>(pieces[first].At - from).count();
  for (const TPiece& p : pieces) step.Bytes += p.Bytes;
  return step;
}

// A number from /proc/PID/status (VmHWM in KiB, the context switches), 0 when unknown.
long StatusField(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == field + ":") {
      long value = 0;
      status >> value;
      return value;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

long Switches(pid_t pid) {
  return StatusField(pid, "voluntary_ctxt_switches") +
         StatusField(pid, "nonvoluntary_ctxt_switches");
}

// ---- The programs and what they are asked to do.

struct TAction {
  std::string What;  // the figure's name, the same for both programs where they do the same
  std::function<void(TTerminal&)> Press;
  std::function<bool(const TTerminal&)> Shows;  // the settled screen is the expected one
};

struct TProgram {
  std::string Name;
  std::string Path;
  std::vector<std::string> Args;
  std::function<bool(const TTerminal&)> FirstScreen;
  std::function<void(TTerminal&)> ToList;  // not timed: the focus onto the list of partitions
  std::vector<TAction> Actions;
  std::function<void(TTerminal&)> Quit;
};

struct TRun {
  bool Ok = false;
  std::map<std::string, TStep> Steps;
  long PeakKib = 0;
  double IdleWakeups = 0;  // per second
};

constexpr auto kIdle = 2s;
const std::string kFirstScreen = "first complete screen";

TRun Run(const TProgram& p, bool measureIdle) {
  TRun run;
  std::vector<TPiece> pieces;
  const TTerminal* screen = nullptr;
  TTerminalOptions options;
  options.KeyGap = 0ms;
  options.EscGap = 0ms;
  options.OnOutput = [&](std::string_view bytes) {
    const auto at = Clock::now();
    pieces.push_back({at, bytes.size(), screen ? Cells(*screen) : std::string()});
  };
  const auto settle = [](TTerminal& t) { t.Settle(500ms, 10s); };
  auto fail = [&](const std::string& what, const TTerminal& t) {
    std::fprintf(stderr, "%s: %s:\n%s\n", p.Name.c_str(), what.c_str(), t.Dump().c_str());
    return run;
  };

  const auto start = Clock::now();
  TTerminal t(p.Path, p.Args, options);
  screen = &t;
  const pid_t pid = t.Pid();  // known from the start: no lookup inside the timed interval
  settle(t);
  TStep first = Completed(pieces, start, Cells(t));
  if (!first.Ok || !p.FirstScreen(t)) return fail("the first screen did not come", t);
  run.Steps[kFirstScreen] = first;
  if (measureIdle) {
    // Nothing is typed and nothing is read from the terminal meanwhile.
    const long before = Switches(pid);
    std::this_thread::sleep_for(kIdle);
    run.IdleWakeups =
        static_cast<double>(Switches(pid) - before) / std::chrono::duration<double>(kIdle).count();
    settle(t);
  }
  p.ToList(t);
  settle(t);
  for (const TAction& a : p.Actions) {
    const std::string before = Cells(t);
    pieces.clear();
    const auto at = Clock::now();
    a.Press(t);
    settle(t);
    const std::string after = Cells(t);
    TStep step = Completed(pieces, at, after);
    if (!step.Ok || after == before || !a.Shows(t)) return fail(a.What + " did not show", t);
    run.Steps[a.What] = step;
  }
  run.PeakKib = StatusField(pid, "VmHWM");
  p.Quit(t);
  if (t.WaitForExit(5s) != 0) return fail("did not end with exit code 0", t);
  run.Ok = true;
  return run;
}

// The row of the line a program marks as its current one, -1 when none.
int RowOf(const TTerminal& t, const std::string& text) {
  const auto at = t.Find(text);
  return at ? at->Row : -1;
}

// How a row's cells look (colours, bold, reverse) from col on, for count cells: veldor marks
// its current line by its colours alone.
std::string Look(const TTerminal& t, int row, int col, int count) {
  std::string look;
  for (int c = col; c < col + count; ++c) {
    const TCell cell = t.Cell(row, c);
    look += std::to_string(cell.Foreground) + "/" + std::to_string(cell.Background) +
            (cell.Bold ? "b" : "") + (cell.Reverse ? "r" : "") + " ";
  }
  return look;
}

TProgram Veldor(const std::string& image) {
  TProgram p;
  p.Name = "veldor";
  p.Path = VeldorPath();
  p.Args = {"--geometry", GeometryArgument(), image};
  p.FirstScreen = [](const TTerminal& t) {
    return t.Contains("Primary partitiontable") && t.Contains("Boottable") &&
           t.Contains("AS DOS") && t.Contains("AS LINUX") && t.Contains("Exit");
  };
  // From Add, two Shift-Tabs reach the upper list, the first line marked.
  p.ToList = [](TTerminal& t) {
    t.Press(TKey::BackTab);
    t.Press(TKey::BackTab);
  };
  // The mark moves from one line to the other: the line it reaches looks as the one it left
  // looked before, and that one no longer does.
  const auto marked = std::make_shared<std::string>();
  const auto line = [](const TTerminal& t, const char* name) {
    const auto at = t.Find(name);
    return at ? Look(t, at->Row, 3, 40) : std::string();
  };
  const auto moved = [=](const char* from, const char* to) {
    return [=](const TTerminal& t) {
      return !marked->empty() && line(t, to) == *marked && line(t, from) != *marked;
    };
  };
  p.Actions = {
      {"list move (Down)",
       [=](TTerminal& t) {
         *marked = line(t, "AS DOS");
         t.Press(TKey::Down);
       },
       moved("AS DOS", "AS LINUX")},
      {"list move (Up)", [](TTerminal& t) { t.Press(TKey::Up); }, moved("AS LINUX", "AS DOS")},
      {"box opened", [](TTerminal& t) { t.Press(TKey::F10); },
       [](const TTerminal& t) { return t.Contains("About..."); }},
      // Enter presses its Ok.
      {"box closed (Enter)", [](TTerminal& t) { t.Press(TKey::Enter); },
       [](const TTerminal& t) { return !t.Contains("About..."); }},
      {"veldor: Options dialog opened", [](TTerminal& t) { t.PressAlt('o'); },
       [](const TTerminal& t) { return t.Contains("Autoboot after"); }},
      {"veldor: Options dialog closed (Esc)", [](TTerminal& t) { t.Press(TKey::Esc); },
       [](const TTerminal& t) { return !t.Contains("Autoboot after"); }},
      {"veldor: Remove question opened", [](TTerminal& t) { t.PressAlt('r'); },
       [](const TTerminal& t) { return t.Contains("Are you sure to remove partition?"); }},
      {"veldor: Remove question closed (Esc)", [](TTerminal& t) { t.Press(TKey::Esc); },
       [](const TTerminal& t) { return !t.Contains("Are you sure"); }},
  };
  p.Quit = [](TTerminal& t) { t.PressAlt('x'); };
  return p;
}

TProgram Cfdisk(const std::string& image) {
  TProgram p;
  p.Name = "cfdisk";
  p.Path = FindCfdisk();
  p.Args = {image};
  // The info box of the current partition names the file system cfdisk found on it.
  p.FirstScreen = [](const TTerminal& t) {
    return t.Contains("Disk:") && t.Contains("Device") && t.Contains(">>") && t.Contains("Quit") &&
           t.Contains("vfat");
  };
  p.ToList = [](TTerminal&) {};  // its list has the focus from the start
  const auto firstRow = std::make_shared<int>(-1);
  p.Actions = {
      {"list move (Down)",
       [=](TTerminal& t) {
         *firstRow = RowOf(t, ">>");
         t.Press(TKey::Down);
       },
       [=](const TTerminal& t) { return RowOf(t, ">>") == *firstRow + 1; }},
      {"list move (Up)", [](TTerminal& t) { t.Press(TKey::Up); },
       [=](const TTerminal& t) { return RowOf(t, ">>") == *firstRow; }},
      {"box opened", [](TTerminal& t) { t.Type("t"); },
       [](const TTerminal& t) { return t.Contains("Select partition type"); }},
      // Enter takes the marked type, the partition's own: nothing is written before Write.
      {"box closed (Enter)", [](TTerminal& t) { t.Press(TKey::Enter); },
       [](const TTerminal& t) { return !t.Contains("Select partition type"); }},
  };
  p.Quit = [](TTerminal& t) { t.Type("q"); };
  return p;
}

// ---- Figures.

struct TSpread {
  double Min = 0, Median = 0, Max = 0;
};

TSpread Spread(std::vector<double> v) {
  TSpread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.Min = v.front();
  s.Median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  s.Max = v.back();
  return s;
}

struct TFigures {
  std::map<std::string, std::vector<double>> Ms, Bytes;
  std::vector<double> PeakKib, Wakeups;

  void Add(const TRun& run) {
    for (const auto& [what, step] : run.Steps) {
      Ms[what].push_back(step.Ms);
      Bytes[what].push_back(static_cast<double>(step.Bytes));
    }
    PeakKib.push_back(static_cast<double>(run.PeakKib));
    Wakeups.push_back(run.IdleWakeups);
  }
};

std::string SpreadText(const std::vector<double>& v, const char* format) {
  if (v.empty()) return "-";
  const TSpread s = Spread(v);
  char text[96];
  std::snprintf(text, sizeof text, format, s.Min, s.Median, s.Max);
  return text;
}

std::string Ratio(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || b.empty() || Spread(b).Median <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", Spread(a).Median / Spread(b).Median);
  return text;
}

// The order of the rows: the first screen, then the steps as veldor does them.
std::vector<std::string> RowOrder(const TProgram& veldor) {
  std::vector<std::string> rows = {kFirstScreen};
  for (const TAction& a : veldor.Actions) rows.push_back(a.What);
  return rows;
}

void PrintBytes(const std::vector<std::string>& rows, const TFigures& v, const TFigures& c) {
  // A byte takes 10 bit times on a serial line (start, 8 data, stop bit).
  const auto text = [](const TFigures& f, const std::string& what, double scale) {
    const auto bytes = f.Bytes.find(what);
    if (bytes == f.Bytes.end()) return std::string("-");
    return std::to_string(std::lround(Spread(bytes->second).Median * scale));
  };
  const double at9600 = 10.0 / 9600.0 * 1000.0;
  std::printf("bytes to the terminal; the last two columns: the time they take at 9600 baud\n");
  std::printf("%-38s %8s %8s %7s %12s %12s\n", "", "veldor", "cfdisk", "ratio", "veldor (ms)",
              "cfdisk (ms)");
  for (const std::string& what : rows) {
    const auto vb = v.Bytes.find(what);
    const auto cb = c.Bytes.find(what);
    const std::string ratio =
        vb != v.Bytes.end() && cb != c.Bytes.end() ? Ratio(vb->second, cb->second) : "-";
    std::printf("%-38s %8s %8s %7s %12s %12s\n", what.c_str(), text(v, what, 1).c_str(),
                text(c, what, 1).c_str(), ratio.c_str(), text(v, what, at9600).c_str(),
                text(c, what, at9600).c_str());
  }
}

void PrintTimes(int rounds, const std::vector<std::string>& rows, const TFigures& v,
                const TFigures& c) {
  std::printf("times in ms, min / median / max over %d rounds\n", rounds);
  std::printf("%-38s %22s %22s %7s\n", "", "veldor", "cfdisk", "ratio");
  const char* ms = "%6.1f /%6.1f /%6.1f";
  for (const std::string& what : rows) {
    const auto vm = v.Ms.find(what);
    const auto cm = c.Ms.find(what);
    const std::vector<double> none;
    const auto& va = vm != v.Ms.end() ? vm->second : none;
    const auto& ca = cm != c.Ms.end() ? cm->second : none;
    std::printf("%-38s %22s %22s %7s\n", what.c_str(), SpreadText(va, ms).c_str(),
                SpreadText(ca, ms).c_str(), Ratio(va, ca).c_str());
  }
  std::printf("%-38s %22s %22s %7s\n", "peak memory (KiB)",
              SpreadText(v.PeakKib, "%6.0f /%6.0f /%6.0f").c_str(),
              SpreadText(c.PeakKib, "%6.0f /%6.0f /%6.0f").c_str(),
              Ratio(v.PeakKib, c.PeakKib).c_str());
  std::printf("%-38s %22s %22s %7s\n", "wake-ups per second while idle",
              SpreadText(v.Wakeups, "%6.1f /%6.1f /%6.1f").c_str(),
              SpreadText(c.Wakeups, "%6.1f /%6.1f /%6.1f").c_str(),
              Ratio(v.Wakeups, c.Wakeups).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool bytesOnly = !args.empty() && args.front() == "--bytes";
  if (bytesOnly) args.erase(args.begin());
  if (args.empty() || args.size() > 2 || (bytesOnly && args.size() != 1)) {
    std::fprintf(stderr, "usage: %s IMAGE [ROUNDS]\n       %s --bytes IMAGE\n", argv[0], argv[0]);
    return 2;
  }
  const std::string image = args[0];
  const int rounds = bytesOnly ? 1 : args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 11;
  const std::string pristine = image + ".made";
  if (!MakeImage(pristine)) return 1;
  const auto freshImage = [&] {
    std::filesystem::copy_file(pristine, image, std::filesystem::copy_options::overwrite_existing);
  };

  const TProgram veldor = Veldor(image), cfdisk = Cfdisk(image);
  TFigures v, c;
  for (int i = 0; i < rounds; ++i) {
    // Turns: neither program always starts with the other's pages in the cache.
    for (const TProgram* p :
         i % 2 == 0 ? std::vector{&veldor, &cfdisk} : std::vector{&cfdisk, &veldor}) {
      freshImage();
      const TRun run = Run(*p, !bytesOnly);
      if (!run.Ok) return 1;
      (p == &veldor ? v : c).Add(run);
    }
  }
  std::filesystem::remove(pristine);
  std::filesystem::remove(image);

  std::printf("veldor beside cfdisk on one image (FAT 16 and ext4), terminal 80x25\n");
  const std::vector<std::string> rows = RowOrder(veldor);
  if (!bytesOnly) {
    PrintTimes(rounds, rows, v, c);
    std::printf("\n");
  }
  PrintBytes(rows, v, c);
  return 0;
}
