// The questions of the behaviour code on the screen: message boxes, the input box and the file
// dialog, each a modal dialog centred on the desktop.
#pragma once

#include <optional>
#include <string>

#include "app/prompts.h"
#include "ui/command_map.h"
#include "ui/program.h"

namespace veldor::ui {

class TScreenPrompts final : public TPrompts {
 public:
  explicit TScreenPrompts(TProgram& program) : program_(program) {}

  TAnswer MessageBox(const std::string& text, TMessageKind kind, TButtons buttons) override;
  std::optional<std::string> InputBox(const std::string& title, const std::string& label,
                                      const std::string& initial, int limit) override;
  std::optional<std::string> FileDialog(const std::string& title, const std::string& proposal,
                                        bool forSaving) override;
  void Beep() override;

 private:
  TProgram& program_;
};

// The file dialog's folder listing: ".." (below the root), then the folders with a trailing
// '/', then the files, each group sorted; names beginning with '.' are left out.
std::vector<std::wstring> FolderEntries(const std::string& folder);

// What the file dialog does with the text of its name field in a folder: a folder to change
// to, or the file chosen (a name without a folder lies in the current folder).
struct TFileChoice {
  bool IsFolder = false;
  std::string Path;  // the folder to list, or the file
};
std::optional<TFileChoice> ResolveFileName(const std::string& folder, const std::string& typed);

}  // namespace veldor::ui
