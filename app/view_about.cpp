// The About box: the program's name, what it is, its release and two credit lines.
#include <string>

#include "app/dialog_views.h"
#include "app/program_info.h"
#include "app/view_toolkit.h"

namespace veldor {

TCommand ExecAboutBox(TUiContext& ui) {
  TTvModal box{"About...", {16, 4, 63, 20}, ui.Parent};
  finalcut::FLabel name{"VELDOR", &box};
  finalcut::FLabel what{"Management Tool for Ornika-Boot-Manager", &box};
  finalcut::FLabel release{finalcut::FString{std::string("Release ") + kRelease}, &box};
  // Two credit lines of 25 and 21 columns.
  finalcut::FLabel credit1{"Written by VELDOR project", &box};
  finalcut::FLabel credit2{"Boot manager for BIOS", &box};
  finalcut::FButton ok{"OK", &box};
  TTvDialog::PlaceText(name, {20, 2, 26, 3});
  TTvDialog::PlaceText(what, {4, 4, 43, 5});
  TTvDialog::PlaceText(release, {17, 5, 29, 6});
  TTvDialog::PlaceText(credit1, {10, 7, 35, 8});
  TTvDialog::PlaceText(credit2, {13, 8, 34, 9});
  TTvDialog::PlaceButton(ok, {18, 13, 28, 15});
  // OK, Enter and Esc all end the box with cmCancel.
  ok.addCallback("clicked", [&box] { box.EndModal(cmCancel); });
  return RunDialog(box, &ok);
}

}  // namespace veldor
