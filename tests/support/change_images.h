// Tests that prepare the tables as another program or an earlier write would have left them:
// the images change as a whole, the way a read of track 0 brings them in.
#pragma once

#include <utility>

#include "app/tables.h"

namespace veldor::testing {

// `change(mb, mi)` on copies of the images, which then replace them; the model stays until
// TakeModel.
template <class TChange>
void ChangeImages(TTables& tables, TChange&& change) {
  TMasterBoot mb = tables.MasterBoot();
  TManagerImage mi = tables.Manager();
  std::forward<TChange>(change)(mb, mi);
  tables.Load(mb, mi);
}

}  // namespace veldor::testing
