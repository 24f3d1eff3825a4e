// The main window: the top-row line with F10, the bottom status line with Alt-X, the column of
// ten buttons and the two lists. It shows the program state and forwards every command; the
// application decides what a command does.
#pragma once

#include <final/final.h>

#include <functional>

#include "app/program_state.h"
#include "app/view_toolkit.h"

namespace veldor {

// The library's default status line, "~Alt-X~ Exit": FINAL CUT would name the key "Meta+X".
class TDefaultStatusLine final : public finalcut::FStatusBar {
 public:
  using finalcut::FStatusBar::FStatusBar;

 private:
  void draw() override;
};

class TMainWindow final : public TTvDialog {
 public:
  TMainWindow(finalcut::FWidget* parent, TProgramState& state);

  // Receives every command the window issues (buttons, F10, Alt-X).
  std::function<void(TCommand)> OnCommand;

  // Shows the lines of both lists as the program state holds them.
  void ShowLists();

  // The window stays where it was built.
  void setPos(const finalcut::FPoint& p, bool adjust = true) override;
  void move(const finalcut::FPoint&) override {}

 protected:
  void onClose(finalcut::FCloseEvent* ev) override { ev->ignore(); }

 private:
  void Issue(TCommand command);
  void AddButton(finalcut::FButton& button, TCommand command, const TTvRect& bounds);

  TProgramState& state_;
  bool placed_ = false;

  finalcut::FMenuBar topLine_{this};
  finalcut::FMenuItem aboutItem_;
  TDefaultStatusLine statusLine_{this};
  finalcut::FStatusKey exitKey_{finalcut::FKey::Meta_x, "Exit", &statusLine_};

  // In the order of insertion, which is the Tab order.
  finalcut::FButton add_{TvText("~A~dd"), this};
  finalcut::FButton edit_{TvText("~E~dit"), this};
  finalcut::FButton remove_{TvText("~R~emove"), this};
  finalcut::FButton reload_{TvText("Re~l~oad"), this};
  finalcut::FButton save_{TvText("~S~ave"), this};
  finalcut::FButton dummy_{TvText("~D~ummy"), this};
  finalcut::FButton install_{TvText("~I~nstall"), this};
  finalcut::FButton deinstall_{TvText("DeIns~t~all"), this};
  finalcut::FButton options_{TvText("~O~ptions"), this};
  finalcut::FButton exit_{TvText("E~x~it"), this};
  TTitledListBox primaryList_{this};
  TTitledListBox bootList_{this};

  TCommandBinder binder_;
};

}  // namespace veldor
