// A disk opened for reading only: why it is, and what the commands that write say instead.
#pragma once

#include <string>

#include "app/actions.h"

namespace veldor {

enum class TReadOnly {
  No,
  Asked,        // -r, --read-only
  NotWritable,  // the disk could not be opened for writing
};

// asked: the command line said --read-only; opened: the disk is open for reading only.
TReadOnly ReadOnlyReason(bool asked, bool opened);

// True for the commands that write to the disk or to a file: Save, Install, Deinstall.
bool CommandWrites(TAction command);

// The message a writing command shows instead of writing.
std::string ReadOnlyRefusalText(const std::string& diskName, TReadOnly why, TAction command);

// Said once the screen is up when the disk could not be opened for writing; empty otherwise
// (whoever asked for read-only knows).
std::string ReadOnlyStartText(const std::string& diskName, TReadOnly why);

}  // namespace veldor
