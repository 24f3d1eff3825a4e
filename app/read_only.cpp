#include "app/read_only.h"

namespace veldor {
namespace {

std::string Why(TReadOnly why) {
  return why == TReadOnly::Asked ? "it was opened with --read-only"
                                 : "it cannot be opened for writing";
}

}  // namespace

TReadOnly ReadOnlyReason(bool asked, bool opened) {
  if (asked) return TReadOnly::Asked;
  return opened ? TReadOnly::NotWritable : TReadOnly::No;
}

bool CommandWrites(TAction command) {
  return command == TAction::Save || command == TAction::Install || command == TAction::Deinstall;
}

std::string ReadOnlyRefusalText(const std::string& diskName, TReadOnly why, TAction command) {
  std::string what = "Nothing is written.";
  if (command == TAction::Save) what = "Save writes nothing.";
  if (command == TAction::Install) what = "The boot manager cannot be installed.";
  if (command == TAction::Deinstall) what = "The boot manager cannot be removed.";
  return diskName + " is read-only (" + Why(why) + "). " + what;
}

std::string ReadOnlyStartText(const std::string& diskName, TReadOnly why) {
  if (why != TReadOnly::NotWritable) return {};
  return diskName +
         " cannot be opened for writing and is open read-only: the tables can be looked at "
         "and changed here, but Save, Install and DeInstall write nothing.";
}

}  // namespace veldor
