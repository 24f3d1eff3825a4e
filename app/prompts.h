// The questions behaviour code asks the user. The terminal layer (ui/) answers them with its
// boxes; tests answer them from a script.
#pragma once

#include <optional>
#include <string>

namespace veldor {

enum class TMessageKind { Error, Warning, Information, Confirmation };

// Button sets: errors, warnings and information have OK; questions Yes, No and Cancel.
enum class TButtons { Ok, YesNoCancel };

// The button that answered a message box or ended a dialog. Esc and closing count as Cancel.
enum class TAnswer { Ok, Yes, No, Cancel };

class TPrompts {
 public:
  virtual ~TPrompts() = default;

  // Ok for the OK set; Yes, No or Cancel for the question's.
  virtual TAnswer MessageBox(const std::string& text, TMessageKind kind, TButtons buttons) = 0;

  // Text input; nothing when cancelled. limit is the longest text accepted.
  virtual std::optional<std::string> InputBox(const std::string& title, const std::string& label,
                                              const std::string& initial, int limit) = 0;

  // A file name chosen in a file dialog; nothing when cancelled. The proposal is the name
  // shown at first (e.g. "BOOTSECT.ORG").
  virtual std::optional<std::string> FileDialog(const std::string& title,
                                                const std::string& proposal, bool forSaving) = 0;

  // The short tone (the terminal bell).
  virtual void Beep() = 0;
};

}  // namespace veldor
