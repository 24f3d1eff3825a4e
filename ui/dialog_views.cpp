#include "ui/dialog_views.h"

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

std::wstring Wide(const std::string& utf8) {
  return Utf8ToWide(utf8);
}

std::string Utf8(const std::wstring& wide) {
  return WideToUtf8(wide);
}

}  // namespace veldor::ui
