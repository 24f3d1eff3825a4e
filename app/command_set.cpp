#include "app/command_set.h"

namespace veldor {

void TCommandSet::Assign(std::initializer_list<std::pair<TCommand, bool>> states) {
  for (const auto& [c, on] : states) {
    if (on)
      disabled_.erase(c);
    else
      disabled_.insert(c);
  }
}

}  // namespace veldor
