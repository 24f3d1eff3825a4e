// veldor beside cfdisk (util-linux), each in the same kind of terminal (a pseudo-terminal kept
// by libvterm) on the same disk image: the time from start to the first complete screen, the
// time from a key to the screen it redraws, the peak memory, and how often the program wakes
// up while it waits for a key. Prints the medians of several runs and their ratios; the screen
// is tested after every chunk of output.
//
//   bench_first_screen IMAGE [RUNS]
//
// IMAGE is rewritten: track 0 of a disk with the boot manager installed and two FAT 16
// partitions, which both programs show.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"

namespace {

using namespace veldor::e2e;
using Clock = std::chrono::steady_clock;

// The one child of this process: the program the terminal runs.
pid_t ChildPid() {
  pid_t found = -1;
  DIR* d = opendir("/proc");
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent;
    rest >> state >> parent;
    if (parent == getpid()) found = pid;
  }
  closedir(d);
  return found;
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

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// What one program is asked to do: the texts of its complete screen, two keys and the screens
// they lead to, and how it is ended.
struct TProgram {
  std::string Path;
  std::vector<std::string> Args;
  std::vector<std::string> Complete;
  std::function<void(TTerminal&)> FirstKey, SecondKey;
  std::function<bool(const TTerminal&)> AfterFirst, AfterSecond;
  std::function<void(TTerminal&)> Quit;
};

struct TSample {
  double FirstScreen = 0, Key = 0;
  long PeakKib = 0;
  double IdleWakeups = -1;  // per second; measured once per program
  bool Ok = false;
};

TSample Run(const TProgram& p, bool measureIdle) {
  TSample s;
  TTerminalOptions options;
  options.KeyGap = 0ms;
  options.EscGap = 0ms;
  const auto start = Clock::now();
  TTerminal t(p.Path, p.Args, options);
  const pid_t pid = ChildPid();
  s.Ok = t.WaitUntilEachChunk([&] {
    return std::all_of(p.Complete.begin(), p.Complete.end(),
                       [&](const std::string& text) { return t.Contains(text); });
  });
  s.FirstScreen = Ms(start);
  t.Settle(200ms, 5s);
  if (measureIdle && pid > 0) {
    // Nothing is typed and nothing is read from the terminal meanwhile.
    const long before = Switches(pid);
    std::this_thread::sleep_for(3s);
    s.IdleWakeups = static_cast<double>(Switches(pid) - before) / 3.0;
  }
  auto key = [&](const std::function<void(TTerminal&)>& press,
                 const std::function<bool(const TTerminal&)>& done) {
    const auto at = Clock::now();
    press(t);
    const bool ok = t.WaitUntilEachChunk([&] { return done(t); }, 5s);
    const double ms = Ms(at);
    t.Settle(100ms, 5s);
    if (!ok) s.Ok = false;
    return ms;
  };
  if (s.Ok) {
    const double a = key(p.FirstKey, p.AfterFirst);
    const double b = key(p.SecondKey, p.AfterSecond);
    s.Key = (a + b) / 2;
  }
  s.PeakKib = pid > 0 ? StatusField(pid, "VmHWM") : 0;
  if (!s.Ok)
    std::fprintf(stderr, "%s: a screen did not come:\n%s\n", p.Path.c_str(), t.Dump().c_str());
  p.Quit(t);
  t.WaitForExit(5s);
  return s;
}

// cfdisk lives in /usr/sbin or /sbin, which a user's PATH may lack.
std::string FindCfdisk() {
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/cfdisk";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "cfdisk";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The row of cfdisk's ">>" marker (its current line).
int MarkerRow(const TTerminal& t) {
  const auto at = t.Find(">>");
  return at ? at->Row : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s IMAGE [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string image = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const auto writeImage = [&] {
    WriteImage(image, InstalledDisk({{CylinderEntry(0x06, 0, 39), "DOS"},
                                     {CylinderEntry(0x06, 40, 79), "DATA"}},
                                    {CylinderEntry(0x06, 0, 39), CylinderEntry(0x06, 40, 79)}));
  };

  // veldor: Alt-R asks "Are you sure to remove partition?", Enter removes the first entry.
  TProgram veldor{
      VeldorPath(),
      {"--geometry", GeometryArgument(), image},
      {"Primary partitiontable", "Boottable", "Exit", "AS DOS"},
      [](TTerminal& t) { t.PressAlt('r'); },
      [](TTerminal& t) { t.Press(TKey::Enter); },
      [](const TTerminal& t) { return t.Contains("Are you sure to remove partition?"); },
      [](const TTerminal& t) { return !t.Contains("Are you sure") && !t.Contains("AS DOS"); },
      [](TTerminal& t) { t.PressAlt('x'); }};
  // cfdisk: Down and Up move its current line.
  int markerBefore = -1;
  TProgram cfdisk{
      FindCfdisk(),
      {image},
      {"Disk:", "Quit", "Write", "Device", ">>"},
      [&](TTerminal& t) {
        markerBefore = MarkerRow(t);
        t.Press(TKey::Down);
      },
      [&](TTerminal& t) {
        markerBefore = MarkerRow(t);
        t.Press(TKey::Up);
      },
      [&](const TTerminal& t) { return MarkerRow(t) > markerBefore && markerBefore >= 0; },
      [&](const TTerminal& t) { return MarkerRow(t) < markerBefore && MarkerRow(t) >= 0; },
      [](TTerminal& t) { t.Type("q"); }};

  std::vector<double> vf, vk, vm, cf, ck, cm;
  double vIdle = -1, cIdle = -1;
  for (int i = 0; i < runs; ++i) {
    writeImage();
    const TSample v = Run(veldor, i == 0);
    writeImage();
    const TSample c = Run(cfdisk, i == 0);
    if (!v.Ok || !c.Ok) return 1;
    if (i == 0) {
      vIdle = v.IdleWakeups;
      cIdle = c.IdleWakeups;
    }
    vf.push_back(v.FirstScreen);
    vk.push_back(v.Key);
    vm.push_back(static_cast<double>(v.PeakKib));
    cf.push_back(c.FirstScreen);
    ck.push_back(c.Key);
    cm.push_back(static_cast<double>(c.PeakKib));
  }
  const auto row = [](const char* what, double a, double b, const char* format) {
    std::printf("%-34s ", what);
    std::printf(format, a);
    std::printf(" ");
    std::printf(format, b);
    if (b > 0)
      std::printf(" %8.2f\n", a / b);
    else
      std::printf(" %8s\n", a > 0 ? "-" : "=");
  };
  std::printf("veldor beside cfdisk, medians of %d runs\n", runs);
  std::printf("%-34s %10s %10s %8s\n", "", "veldor", "cfdisk", "ratio");
  row("first complete screen (ms)", Median(vf), Median(cf), "%10.1f");
  row("a key to its screen (ms)", Median(vk), Median(ck), "%10.1f");
  row("peak memory (KiB)", Median(vm), Median(cm), "%10.0f");
  row("wake-ups per second while idle", vIdle, cIdle, "%10.2f");
  return 0;
}
