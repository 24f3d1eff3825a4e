// Which commands are enabled. Behaviour code assigns them after every change of the state;
// buttons bound to a command ask the set each time they are drawn or pressed.
#pragma once

#include <initializer_list>
#include <set>
#include <utility>

#include "app/actions.h"

namespace veldor {

class TCommandSet {
 public:
  // All commands start enabled, as the library starts.
  bool IsEnabled(TAction a) const { return disabled_.count(a) == 0; }
  // Enables the commands paired with true and disables those paired with false; the others
  // stay as they were.
  void Assign(std::initializer_list<std::pair<TAction, bool>> states);

  bool operator==(const TCommandSet&) const = default;

 private:
  std::set<TAction> disabled_;
};

}  // namespace veldor
