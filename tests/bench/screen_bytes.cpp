// What veldor's screens cost on the wire, beside cfdisk (util-linux) on the same disk image in
// the same kind of terminal: the bytes of the first complete screen, of each dialog opened and
// closed again, the colour changes and line characters among them, and what the bytes take at
// 9600 baud (a serial console: ten bits a byte). Counts, not times: one run is exact.
//
//   bench_screen_bytes IMAGE [TERM]
//
// IMAGE is rewritten: track 0 of a disk with the boot manager installed and two FAT 16
// partitions, which both programs show. TERM defaults to xterm-256color.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/bench/cfdisk_path.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"

namespace {

using namespace veldor::e2e;

struct TCount {
  size_t Bytes = 0;
  size_t ColourChanges = 0;  // SGR sequences (ESC [ ... m)
  size_t Utf8Lines = 0;      // box-drawing characters sent as three UTF-8 bytes
  size_t LineSetShifts = 0;  // switches into the terminal's line set (ESC ( 0 or SO)
};

TCount Count(std::string_view out) {
  TCount c;
  c.Bytes = out.size();
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B && i + 1 < out.size() && out[i + 1] == '[') {
      size_t j = i + 2;
      while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
      if (j < out.size() && out[j] == 'm') ++c.ColourChanges;
    } else if (b == 0x1B && i + 2 < out.size() && out[i + 1] == '(' && out[i + 2] == '0') {
      ++c.LineSetShifts;
    } else if (b == 0x0E) {
      ++c.LineSetShifts;
    } else if (b == 0xE2 && i + 1 < out.size() &&
               (static_cast<unsigned char>(out[i + 1]) == 0x94 ||
                static_cast<unsigned char>(out[i + 1]) == 0x95)) {
      ++c.Utf8Lines;
    }
  }
  return c;
}

double SecondsAt9600(size_t bytes) {
  return static_cast<double>(bytes) * 10.0 / 9600.0;
}

bool WaitAll(TTerminal& t, const std::vector<std::string>& texts) {
  for (const std::string& s : texts)
    if (!t.WaitForText(s)) return false;
  t.Settle();
  return true;
}

void Row(const char* what, const TCount& c) {
  std::printf("%-30s %7zu %7zu %7zu %7zu %8.2f\n", what, c.Bytes, c.ColourChanges, c.Utf8Lines,
              c.LineSetShifts, SecondsAt9600(c.Bytes));
}

// SCREEN_BYTES_DUMP=PREFIX keeps what veldor sent for each screen as it was sent, for a closer
// look: PREFIX.first for the first screen, PREFIX.<dialog>.opened and .closed for each step.
void KeepOutput(const std::string& sent, std::string step) {
  const char* prefix = std::getenv("SCREEN_BYTES_DUMP");
  if (prefix == nullptr) return;
  for (char& c : step)
    if (c == ' ' || c == '(' || c == ')') c = '_';
  if (FILE* f = std::fopen((std::string(prefix) + "." + step).c_str(), "wb")) {
    std::fwrite(sent.data(), 1, sent.size(), f);
    std::fclose(f);
  }
}

struct TDialogStep {
  const char* Name;
  std::function<void(TTerminal&)> Open;
  std::string Shown;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s IMAGE [TERM]\n", argv[0]);
    return 2;
  }
  const std::string image = argv[1];
  // Every byte the program in the terminal wrote since the last clear.
  std::string sent;
  TTerminalOptions options;
  options.Rows = 24;
  options.OnOutput = [&sent](std::string_view bytes) { sent.append(bytes); };
  if (argc > 2) options.Term = argv[2];
  const auto writeImage = [&] {
    WriteImage(image, InstalledDisk({{CylinderEntry(0x06, 0, 39), "DOS"},
                                     {CylinderEntry(0x06, 40, 79), "DATA"}},
                                    {CylinderEntry(0x06, 0, 39), CylinderEntry(0x06, 40, 79)}));
  };

  std::printf("bytes to the terminal (%s, %dx%d), veldor beside cfdisk on one image\n",
              options.Term.c_str(), options.Cols, options.Rows);
  std::printf("%-30s %7s %7s %7s %7s %8s\n", "", "bytes", "colours", "utf8-ln", "acs-in", "s@9600");

  writeImage();
  TCount cfdiskFirst;
  {
    TTerminal t{FindCfdisk(), {image}, options};
    if (!WaitAll(t, {"Disk:", "Quit", "Write", "Device", ">>"})) {
      std::fprintf(stderr, "cfdisk: no complete screen\n%s\n", t.Dump().c_str());
      return 1;
    }
    cfdiskFirst = Count(sent);
    t.Type("q");
    t.WaitForExit(5s);
  }
  Row("cfdisk first screen", cfdiskFirst);

  writeImage();
  sent.clear();
  TTerminal t{VeldorPath(), {"--geometry", GeometryArgument(), image}, options};
  if (!WaitAll(t, {"Primary partitiontable", "Boottable", "Exit", "AS DOS", "CHS"})) {
    std::fprintf(stderr, "veldor: no complete screen\n%s\n", t.Dump().c_str());
    return 1;
  }
  const TCount first = Count(sent);
  Row("veldor first screen", first);
  KeepOutput(sent, "first");

  // Opens a box, then closes it with Esc: the bytes of each step, the larger kept in worst.
  size_t worst = 0;
  const auto openAndClose = [&](const std::string& name,
                                const std::function<void(TTerminal&)>& open,
                                const std::string& shown) {
    sent.clear();
    open(t);
    if (!WaitAll(t, {shown})) {
      std::fprintf(stderr, "veldor: %s did not open\n%s\n", name.c_str(), t.Dump().c_str());
      return false;
    }
    const TCount opened = Count(sent);
    KeepOutput(sent, name + ".opened");
    sent.clear();
    t.Press(TKey::Esc);
    if (!t.WaitForTextGone(shown)) {
      std::fprintf(stderr, "veldor: %s did not close\n%s\n", name.c_str(), t.Dump().c_str());
      return false;
    }
    t.Settle();
    const TCount closed = Count(sent);
    KeepOutput(sent, name + ".closed");
    Row((name + " opened").c_str(), opened);
    Row((name + " closed").c_str(), closed);
    worst = std::max({worst, opened.Bytes, closed.Bytes});
    return true;
  };

  const TDialogStep dialogs[] = {
      {"Options", [](TTerminal& k) { k.PressAlt('o'); }, "Default Bootpartition"},
      {"Install", [](TTerminal& k) { k.PressAlt('i'); }, "Original boottable"},
      {"Add partition", [](TTerminal& k) { k.PressAlt('a'); }, "partition overview"},
      {"Edit partition", [](TTerminal& k) { k.PressAlt('e'); }, "Edit Partitition"},
      {"About (F10)", [](TTerminal& k) { k.Press(TKey::F10); }, "Release"},
      {"Help (F1)", [](TTerminal& k) { k.Press(TKey::F1); }, "Install comes first"},
  };
  for (const TDialogStep& d : dialogs)
    if (!openAndClose(d.Name, d.Open, d.Shown)) return 1;

  // The help box (F1) over each dialog, opened and closed while the dialog stays; the text
  // waited for is the help box's title.
  struct THelpStep {
    const char* Name;
    std::function<void(TTerminal&)> Open;
    std::string DialogShown;
    std::string HelpShown;
  };
  const THelpStep helps[] = {
      {"Add partition", [](TTerminal& k) { k.PressAlt('a'); }, "partition overview",
       "Help: Add partition"},
      {"Edit partition", [](TTerminal& k) { k.PressAlt('e'); }, "Edit Partitition",
       "Help: Edit Partitition"},
      {"Install", [](TTerminal& k) { k.PressAlt('i'); }, "Original boottable", "Help: Install"},
      {"Options", [](TTerminal& k) { k.PressAlt('o'); }, "Default Bootpartition", "Help: Options"},
      {"About", [](TTerminal& k) { k.Press(TKey::F10); }, "Release", "Help: About"},
      // A message box's help: Esc then answers the question No.
      {"Remove box", [](TTerminal& k) { k.PressAlt('r'); }, "Are you sure to remove",
       "Answer with a button"},
  };
  for (const THelpStep& d : helps) {
    d.Open(t);
    if (!WaitAll(t, {d.DialogShown})) {
      std::fprintf(stderr, "veldor: %s did not open\n%s\n", d.Name, t.Dump().c_str());
      return 1;
    }
    const auto f1 = [](TTerminal& k) { k.Press(TKey::F1); };
    if (!openAndClose(std::string(d.Name) + " help (F1)", f1, d.HelpShown)) return 1;
    t.Press(TKey::Esc);
    if (!t.WaitForTextGone(d.DialogShown)) {
      std::fprintf(stderr, "veldor: %s did not close\n%s\n", d.Name, t.Dump().c_str());
      return 1;
    }
    t.Settle();
  }

  // A page down in the main window's help: the rows of the second page, nothing round them.
  t.Press(TKey::F1);
  if (!WaitAll(t, {"Install comes first"})) return 1;
  sent.clear();
  t.Press(TKey::PageDown);
  if (!WaitAll(t, {"Alt-X Exit."})) {
    std::fprintf(stderr, "veldor: the help did not scroll\n%s\n", t.Dump().c_str());
    return 1;
  }
  const TCount paged = Count(sent);
  KeepOutput(sent, "Help (F1) PgDn");
  Row("Help (F1) PgDn", paged);
  worst = std::max(worst, paged.Bytes);
  t.Press(TKey::Esc);
  t.WaitForTextGone("Alt-X Exit.");

  t.PressAlt('x');
  t.WaitForExit(5s);

  std::printf("first screen: %.2f times cfdisk's (%zu / %zu bytes)\n",
              static_cast<double>(first.Bytes) / static_cast<double>(cfdiskFirst.Bytes),
              first.Bytes, cfdiskFirst.Bytes);
  std::printf("largest dialog step: %zu bytes, %.2f times cfdisk's whole first screen\n", worst,
              static_cast<double>(worst) / static_cast<double>(cfdiskFirst.Bytes));
  return 0;
}
