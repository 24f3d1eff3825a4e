// The layout check of a boot-manager template taken out of a program file, made before any of
// it reaches the disk: a template with the right first instruction but wrong lines behind it
// would give a boot manager that draws garbage or never finds the end of its menu.
#pragma once

#include <string>

#include "trackzero/manager_image.h"

namespace veldor {

// Empty when the template has the layout of a fresh boot manager: B8h 03h 00h at the start,
// the top frame, three framed lines, the separator in record 0, the bottom frame in record 1,
// zeros from record 2 up to and including the end mark of record 14. Otherwise the first
// fault, in German, for the upgrade tool's message.
std::string TemplateLayoutProblem(const TManagerImage& t);

}  // namespace veldor
