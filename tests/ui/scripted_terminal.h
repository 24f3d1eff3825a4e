// A terminal for the widget tests: it hands out scripted events and keeps every screen it is
// shown. When the script runs out it throws, so a dialog that would wait for ever fails the
// test instead.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/program.h"

namespace veldor::ui::test {

class TScriptedTerminal final : public TTerminalIO {
 public:
  explicit TScriptedTerminal(int width = 80, int height = 25)
      : width_(width), height_(height), last_(width, height) {}

  void Keys(std::initializer_list<TKeyCode> keys) {
    for (const TKeyCode k : keys) events_.push_back(TEvent::KeyPress(k));
  }
  void Text(const std::wstring& text) {
    for (const wchar_t c : text) events_.push_back(TEvent::KeyPress(static_cast<TKeyCode>(c)));
  }
  void Click(int x, int y) { events_.push_back(TEvent::ClickAt(x, y)); }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Show(const TCanvas& canvas, std::optional<TPoint> cursor) override {
    last_ = canvas;
    cursor_ = cursor;
    std::wstring text;
    for (int y = 0; y < canvas.Height(); ++y) text += canvas.RowText(y) + L"\n";
    screens_.push_back(text);
  }
  TEvent Read() override {
    if (events_.empty()) throw std::runtime_error("the script has no more events");
    const TEvent e = events_.front();
    events_.pop_front();
    return e;
  }
  void Beep() override { ++bells_; }

  const TCanvas& Last() const { return last_; }
  std::optional<TPoint> LastCursor() const { return cursor_; }
  // True when some screen shown so far held the text.
  bool Showed(const std::wstring& text) const {
    for (const auto& s : screens_)
      if (s.find(text) != std::wstring::npos) return true;
    return false;
  }
  // Every screen shown so far as text, rows ending in '\n'.
  const std::vector<std::wstring>& Screens() const { return screens_; }
  int Bells() const { return bells_; }
  bool ScriptDone() const { return events_.empty(); }

 private:
  int width_, height_;
  TCanvas last_;
  std::optional<TPoint> cursor_;
  std::deque<TEvent> events_;
  std::vector<std::wstring> screens_;
  int bells_ = 0;
};

}  // namespace veldor::ui::test
