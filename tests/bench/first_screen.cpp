// Time from start to the first complete screen, and the peak memory by then, of veldor and of
// cfdisk (util-linux) on the same disk image, each in the same kind of terminal (a pseudo-
// terminal kept by libvterm). veldor runs twice: in the terminal as it is, which like most
// terminals does not answer ENQ, and in one that answers it. Prints the medians of several runs
// and their ratios; the screen is tested after every chunk of output.
//
//   bench_first_screen IMAGE [RUNS]
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// Peak resident memory of a process in KiB (VmHWM), 0 when unknown.
long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

struct TSample {
  double Milliseconds = 0;
  long PeakKib = 0;
  bool Ok = false;
};

TSample Run(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& complete, const std::function<void(TTerminal&)>& quit,
            TTerminalOptions options = {}) {
  TSample s;
  const auto start = Clock::now();
  TTerminal t(program, args, options);
  const pid_t pid = ChildPid();
  s.Ok = t.WaitUntilEachChunk([&] {
    return std::all_of(complete.begin(), complete.end(),
                       [&](const std::string& text) { return t.Contains(text); });
  });
  s.Milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  t.Settle(200ms, 5s);
  s.PeakKib = pid > 0 ? PeakKib(pid) : 0;
  if (!s.Ok)
    std::fprintf(stderr, "%s did not complete its screen:\n%s\n", program.c_str(),
                 t.Dump().c_str());
  quit(t);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s IMAGE [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string image = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const std::string cfdisk = FindCfdisk();
  // The same terminal once more, but answering ENQ as PuTTY or an xterm with an
  // answerbackString does: FINAL CUT then stops waiting for the answerback at once.
  TTerminalOptions answering;
  answering.Answerback = "vt100";
  std::vector<double> vt, vm, at, am, ct, cm;
  const auto veldor = [&](const TTerminalOptions& options) {
    return Run(
        VeldorPath(), {"--geometry", "80,16,63", image},
        {"Primary partitiontable", "Boottable", "Exit", "KB"},
        [](TTerminal& t) { t.PressAlt('x'); }, options);
  };
  for (int i = 0; i < runs; ++i) {
    const TSample v = veldor({});
    const TSample a = veldor(answering);
    const TSample c = Run(cfdisk, {image}, {"Disk:", "Quit", "Write", "Device"},
                          [](TTerminal& t) { t.Type("q"); });
    if (!v.Ok || !a.Ok || !c.Ok) return 1;
    vt.push_back(v.Milliseconds);
    vm.push_back(static_cast<double>(v.PeakKib));
    at.push_back(a.Milliseconds);
    am.push_back(static_cast<double>(a.PeakKib));
    ct.push_back(c.Milliseconds);
    cm.push_back(static_cast<double>(c.PeakKib));
  }
  const double t1 = Median(vt), t2 = Median(ct), m1 = Median(vm), m2 = Median(cm);
  const double t3 = Median(at), m3 = Median(am);
  std::printf("first complete screen, median of %d runs\n", runs);
  std::printf("%-26s %12s %14s\n", "", "time (ms)", "peak RSS (KiB)");
  std::printf("%-26s %12.1f %14.0f\n", "veldor", t1, m1);
  std::printf("%-26s %12.1f %14.0f\n", "cfdisk", t2, m2);
  std::printf("%-26s %12.2f %14.2f\n", "ratio", t2 > 0 ? t1 / t2 : 0, m2 > 0 ? m1 / m2 : 0);
  std::printf("%-26s %12.1f %14.0f\n", "veldor, answerback on", t3, m3);
  std::printf("%-26s %12.2f %14.2f\n", "ratio, answerback on", t2 > 0 ? t3 / t2 : 0,
              m2 > 0 ? m3 / m2 : 0);
  return 0;
}
