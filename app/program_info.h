// The program's name, release and credit, shown by --version, the top-row line and the About box.
#pragma once

#include "generated/release.h"

namespace veldor {

inline constexpr const char* kProgramName = "veldor";
inline constexpr const char* kRelease = VELDOR_RELEASE;
// Who the program is by: the project, not a person.
inline constexpr const char* kCredit = "the VELDOR project";

}  // namespace veldor
