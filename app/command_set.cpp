#include "app/command_set.h"

namespace veldor {

void TCommandSet::EnableCommands(std::initializer_list<TCommand> cs) {
  for (TCommand c : cs) disabled_.erase(c);
  if (observer_) observer_();
}

void TCommandSet::Assign(std::initializer_list<std::pair<TCommand, bool>> states) {
  for (const auto& [c, on] : states) {
    if (on)
      disabled_.erase(c);
    else
      disabled_.insert(c);
  }
  if (observer_) observer_();
}

void TCommandSet::DisableCommands(std::initializer_list<TCommand> cs) {
  for (TCommand c : cs) disabled_.insert(c);
  if (observer_) observer_();
}

}  // namespace veldor
