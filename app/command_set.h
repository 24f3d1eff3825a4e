// Which commands are enabled. Views bind their buttons to commands and grey them through the
// observer; behaviour code only enables and disables.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <utility>

#include "app/commands.h"

namespace veldor {

class TCommandSet {
 public:
  // All commands start enabled, as the library starts.
  bool IsEnabled(TCommand c) const { return disabled_.count(c) == 0; }
  void EnableCommands(std::initializer_list<TCommand> cs);
  void DisableCommands(std::initializer_list<TCommand> cs);
  // Enables the commands paired with true and disables those paired with false; the observer
  // hears of it once.
  void Assign(std::initializer_list<std::pair<TCommand, bool>> states);
  void Enable(TCommand c) { EnableCommands({c}); }
  void Disable(TCommand c) { DisableCommands({c}); }

  // Called after every change; views regrey their buttons there.
  void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }
  // The observer set last, so that a dialog can chain to it and put it back when it closes.
  const std::function<void()>& Observer() const { return observer_; }

 private:
  std::set<TCommand> disabled_;
  std::function<void()> observer_;
};

}  // namespace veldor
