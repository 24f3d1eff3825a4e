// The About box: the program's name, what it is, its release and two credit lines.
#include <string>

#include "app/program_info.h"
#include "ui/dialog_views.h"
#include "ui/help_texts.h"

namespace veldor::ui {

TCommand ExecAboutBox(TViewContext& ui) {
  TDialog box{{16, 4, 63, 20}, L"About..."};
  TStaticText name{{20, 2, 26, 3}, L"VELDOR"};
  TStaticText what{{4, 4, 43, 5}, L"Management Tool for Ornika-Boot-Manager"};
  TStaticText release{{17, 5, 29, 6}, L"Release " + Wide(kRelease)};
  // Two credit lines of 25 and 21 columns.
  TStaticText credit1{{10, 7, 35, 8}, L"Written by VELDOR project"};
  TStaticText credit2{{13, 8, 34, 9}, L"Boot manager for BIOS"};
  TButton ok{{18, 13, 28, 15}, L"OK", true};
  for (TView* v : std::initializer_list<TView*>{&name, &what, &release, &credit1, &credit2, &ok})
    box.Insert(*v);
  // OK, Enter and Esc all end the box with cmCancel.
  ok.OnPress = [&box] { box.End(cmCancel); };
  box.Help = help::kAbout;
  box.Focus(ok);
  return ui.Program.Execute(box);
}

}  // namespace veldor::ui
