#include "app/command_set.h"

namespace veldor {

void TCommandSet::Assign(std::initializer_list<std::pair<TAction, bool>> states) {
  for (const auto& [a, on] : states) {
    if (on)
      disabled_.erase(a);
    else
      disabled_.insert(a);
  }
}

}  // namespace veldor
