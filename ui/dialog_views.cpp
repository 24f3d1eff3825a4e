/*
 * Carries list rows and focus between program state and list boxes: ShowLines widens code page 437
 * rows and sets the focus, and StoreFocus copies the list's focus back into the state.
 */
#include "ui/dialog_views.h"

#include <algorithm>

#include "app/deinstall.h"
#include "text/text_wrap.h"

namespace veldor::ui {

bool TScreenDialogs::RunDeinstall() {
  return Deinstall(ui_.State, ui_.Prompts);
}

void ShowLines(TListBox& list, const TListState& state) {
  std::vector<std::wstring> lines;
  lines.reserve(state.Lines.size());
  for (const std::string& line : state.Lines) lines.push_back(Cp437ToWide(line));
  list.SetLines(std::move(lines), state.Focused);
}

void StoreFocus(const TListBox& list, TListState& state) {
  state.Focused = list.FocusedLine();
}

void ShowLines(TListBox& list, const TLineList& lines, const TListFocus& focus) {
  std::vector<std::wstring> wide;
  wide.reserve(lines.size());
  for (const std::string& line : lines) wide.push_back(Cp437ToWide(line));
  const int last = static_cast<int>(wide.size()) - 1;
  // With no rows last is -1, and std::clamp is undefined when its upper bound is below its lower,
  // so an empty list takes 0. Three rows and a stored focus of 5 give 2.
  const int focused = wide.empty() ? 0 : std::clamp(focus.Focused, 0, last);
  // Compares the clamped focus, so a stored one past the end is not by itself a change.
  if (wide == list.Lines() && focused == list.FocusedLine()) return;
  list.SetLines(std::move(wide), focused);
}

void StoreFocus(const TListBox& list, TListFocus& focus) {
  focus.Focused = list.FocusedLine();
}

std::wstring Wide(const std::string& utf8) {
  return Utf8ToWide(utf8);
}

std::string Utf8(const std::wstring& wide) {
  return WideToUtf8(wide);
}

}  // namespace veldor::ui
