#include "app/command_set.h"

namespace veldor {

void TCommandSet::EnableCommands(std::initializer_list<TCommand> cs) {
  for (TCommand c : cs) disabled_.erase(c);
  if (observer_) observer_();
}

void TCommandSet::DisableCommands(std::initializer_list<TCommand> cs) {
  for (TCommand c : cs) disabled_.insert(c);
  if (observer_) observer_();
}

}  // namespace veldor
