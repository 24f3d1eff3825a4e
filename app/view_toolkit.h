// The small layer over FINAL CUT that every view of the program uses:
//  - TTvRect and TTvDialog: dialogs and controls placed with the bounds the screens are
//    designed in (columns and rows from 0, (A)-(B) exclusive), drawn without FINAL CUT's own
//    border line so that the rows come out as designed;
//  - TTvModal and RunDialog: a modal dialog that ends with one of the program's commands;
//  - TInputLine: a line edit that passes on the keys it does not use even when it is full;
//  - TTitledListBox: a list box whose frame carries its label, with the label's hot key;
//  - TCommandBinder: buttons bound to commands, greyed while their command is disabled;
//  - TVeldorTheme: the program's colours;
//  - TFinalCutPrompts: the message box, input box, file dialog and bell of TPrompts;
//  - ShowLines / StoreFocus: a list box showing a TListState (code page 437 lines as UTF-8).
#pragma once

#include <final/final.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_set.h"
#include "app/commands.h"
#include "app/program_state.h"
#include "app/prompts.h"

namespace veldor {

// Bounds (AX, AY)-(BX, BY): columns and rows counted from 0, B exclusive. A dialog's bounds are
// desktop coordinates (row 0 is the first row under the top-row line), a control's are
// relative to its dialog.
struct TTvRect {
  int AX = 0, AY = 0, BX = 0, BY = 0;
};

// "~S~ave" becomes "&Save": the hot-key marker FINAL CUT uses. A text without '~' is kept.
finalcut::FString TvText(std::string_view text);

// A dialog with the designed geometry: the title on its first row, children at their designed
// rows, a frame of sides and bottom drawn by the dialog itself.
class TTvDialog : public finalcut::FDialog {
 public:
  TTvDialog(const finalcut::FString& title, const TTvRect& bounds, finalcut::FWidget* parent);

  // A control at its designed bounds, relative to the dialog.
  static void Place(finalcut::FWidget& w, const TTvRect& r);
  // A button: its designed bounds include the shadow, which FINAL CUT draws outside.
  static void PlaceButton(finalcut::FButton& b, const TTvRect& r);
  // A list box whose scroll bar stands in column BX: the box frame takes one column and one row
  // around the designed rows.
  static void PlaceList(finalcut::FListBox& l, const TTvRect& r);
  // A label or static text of one row.
  static void PlaceText(finalcut::FLabel& l, const TTvRect& r);

 protected:
  void drawBorder() override;
};

// A modal dialog that keeps the command that ended it (FINAL CUT only knows accept and reject).
class TTvModal : public TTvDialog {
 public:
  TTvModal(const finalcut::FString& title, const TTvRect& bounds, finalcut::FWidget* parent);

  // Ends the dialog with a command; cmCancel counts as a reject.
  void EndModal(TCommand command);
  // Runs the dialog; Esc and closing give cmCancel.
  TCommand Execute();

 private:
  TCommand result_ = cmCancel;
};

// Runs a modal dialog with the focus on its first control that takes it (or on the given
// control) and returns the command that ended it.
TCommand RunDialog(TTvModal& dialog, finalcut::FWidget* focus = nullptr);

// FINAL CUT 0.8's line edit swallows every key it does not handle once it is full (Esc, Alt
// hot keys, F10); this one passes such keys on.
class TInputLine : public finalcut::FLineEdit {
 public:
  using finalcut::FLineEdit::FLineEdit;
  void onKeyPress(finalcut::FKeyEvent* ev) override;
};

// A list box whose label ("~P~rimary..." or plain) is shown in its frame: the row above a list
// box is redrawn by the list, so a separate label there would be erased. The label's hot key
// (Alt+letter) focuses the list.
class TTitledListBox : public finalcut::FListBox {
 public:
  using finalcut::FListBox::FListBox;
  void SetLabel(std::string_view tvText);

 protected:
  void onAccel(finalcut::FAccelEvent* ev) override;
};

// Shows the lines of a list state (code page 437 bytes, as the tables hold them) and focuses
// its focused line.
void ShowLines(finalcut::FListBox& list, const TListState& state);
// Copies the list's focused line back into the list state.
void StoreFocus(const finalcut::FListBox& list, TListState& state);

// Buttons (or other controls) bound to commands: greyed and without hot key while their
// command is disabled. A binder chains itself to the command set's observer and puts the
// previous observer back when it is destroyed, so a dialog can bind its own buttons while the
// main window's stay bound.
class TCommandBinder {
 public:
  explicit TCommandBinder(TCommandSet& commands);
  ~TCommandBinder();
  TCommandBinder(const TCommandBinder&) = delete;
  TCommandBinder& operator=(const TCommandBinder&) = delete;

  void Bind(TCommand command, finalcut::FWidget& widget);
  // Greys and ungreys every bound control by the command set. A control that loses its
  // command while it has the focus hands the focus on to the next control that takes it.
  void Refresh();

 private:
  struct TBinding {
    TCommand Command;
    finalcut::FWidget* Widget;
  };
  TCommandSet& commands_;
  std::function<void()> previous_;
  std::vector<TBinding> bindings_;
};

// The program's colours: blue desktop, grey dialogs, green buttons, red error boxes.
class TVeldorTheme final : public finalcut::FWidgetColors {
 public:
  TVeldorTheme();
  finalcut::FString getClassName() const override { return "TVeldorTheme"; }
  void setColorTheme() override;
};

// TPrompts on the screen. Every box is parented to the given widget (the main window).
class TFinalCutPrompts final : public TPrompts {
 public:
  explicit TFinalCutPrompts(finalcut::FWidget* parent) : parent_(parent) {}

  TCommand MessageBox(const std::string& text, TMessageKind kind, TButtons buttons) override;
  std::optional<std::string> InputBox(const std::string& title, const std::string& label,
                                      const std::string& initial, int limit) override;
  std::optional<std::string> FileDialog(const std::string& title, const std::string& proposal,
                                        bool forSaving) override;
  void Beep() override;

 private:
  finalcut::FWidget* parent_;
};

}  // namespace veldor
