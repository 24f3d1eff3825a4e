#include "tests/support/app_printers.h"

#include <ostream>

namespace veldor {

std::ostream& operator<<(std::ostream& out, TAnswer answer) {
  switch (answer) {
    case TAnswer::Ok:
      return out << "OK";
    case TAnswer::Yes:
      return out << "Yes";
    case TAnswer::No:
      return out << "No";
    case TAnswer::Cancel:
      break;
  }
  return out << "Cancel";
}

std::ostream& operator<<(std::ostream& out, TAction action) {
  switch (action) {
    case TAction::Add:
      return out << "Add";
    case TAction::Edit:
      return out << "Edit";
    case TAction::Remove:
      return out << "Remove";
    case TAction::Reload:
      return out << "Reload";
    case TAction::Save:
      return out << "Save";
    case TAction::Dummy:
      return out << "Dummy";
    case TAction::Install:
      return out << "Install";
    case TAction::Deinstall:
      return out << "Deinstall";
    case TAction::Options:
      return out << "Options";
    case TAction::About:
      return out << "About";
    case TAction::Quit:
      break;
  }
  return out << "Quit";
}

}  // namespace veldor
