/*
 * Asks the program's questions in modal dialogs: each method builds its box and controls as
 * locals, runs them through TProgram::Execute and turns the ending command into a result.
 * Callbacks refer to those locals, which is sound because Execute returns only after the dialog
 * has ended. Callers pass and get UTF-8, the controls hold wide text. For choosing a file,
 * FolderEntries makes the list's lines and ResolveFileName decides whether a name opens a folder
 * or ends the dialog.
 */
#include "ui/prompts.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "text/text_wrap.h"
#include "ui/help_texts.h"

namespace veldor::ui {

namespace {

namespace fs = std::filesystem;

// Message boxes break their text at this width and show it from their fourth column.
constexpr size_t kMessageWidth = 48;

std::wstring Wide(const std::string& utf8) {
  return Utf8ToWide(utf8);
}

// Strips blanks only, not tabs. In "  a b " the first other character is at 2 and the last at 4,
// so 3 characters remain: "a b".
std::wstring Trimmed(const std::wstring& s) {
  const size_t a = s.find_first_not_of(L' ');
  if (a == std::wstring::npos) return {};
  const size_t b = s.find_last_not_of(L' ');
  return s.substr(a, b - a + 1);
}

}  // namespace

TAnswer TScreenPrompts::MessageBox(const std::string& text, TMessageKind kind, TButtons buttons) {
  const std::wstring body = Wide(WrapText(text, kMessageWidth));
  int lines = 1, longest = 0, run = 0;
  for (const wchar_t ch : body) {
    if (ch == L'\n') {
      ++lines;
      run = 0;
    } else {
      // The longest row is measured after wrapping, one cell for each character, and sets the
      // box's width below.
      longest = std::max(longest, ++run);
    }
  }
  const wchar_t* title = L"Information";
  switch (kind) {
    case TMessageKind::Error:
      title = L"Error";
      break;
    case TMessageKind::Warning:
      title = L"Warning";
      break;
    case TMessageKind::Information:
      break;
    case TMessageKind::Confirmation:
      title = L"Confirm";
      break;
  }
  struct TChoice {
    const wchar_t* Text;
    TCommand Command;
  };
  std::vector<TChoice> choices;
  if (buttons == TButtons::YesNoCancel)
    choices = {{L"~Y~es", cmYes}, {L"~N~o", cmNo}, {L"~C~ancel", cmCancel}};
  else
    choices = {{L"O~K~", cmOK}};
  constexpr int kButtonWidth = 10, kGap = 2;
  // No gap follows the last button: three take 3 * 12 - 2 = 34 cells. With short text the box is
  // 40 wide, and the first button starts at (40 - 34) / 2 = 3.
  const int row = static_cast<int>(choices.size()) * (kButtonWidth + kGap) - kGap;
  const int width = std::max({40, longest + 6, row + 4});
  // Two lines of text give height 8: text in rows 2 and 3, a blank row 4, buttons from row 5.
  const int height = lines + 6;
  TDialog box{program_.Centred(width, height), title};
  TStaticText message{{3, 2, width - 3, 2 + lines}, body};
  box.Insert(message);
  // The box refers to its buttons, so each needs an address that stays put while the vector grows.
  std::vector<std::unique_ptr<TButton>> pressed;
  int x = (width - row) / 2;
  for (size_t i = 0; i < choices.size(); ++i) {
    auto b = std::make_unique<TButton>(TRect{x, height - 3, x + kButtonWidth, height - 1},
                                       choices[i].Text, i == 0);
    const TCommand c = choices[i].Command;
    b->OnPress = [&box, c] { box.End(c); };
    box.Insert(*b);
    pressed.push_back(std::move(b));
    x += kButtonWidth + kGap;
  }
  box.FocusNext();
  box.Help = help::kMessageBox;
  return AnswerOf(program_.Execute(box));
}

// Returns the text as typed, neither trimmed nor checked. An empty text confirmed with OK is still
// a value; only a cancelled box gives nullopt. The label's wording also selects the help, so
// rewording it at a caller means changing the comparison here.
std::optional<std::string> TScreenPrompts::InputBox(const std::string& title,
                                                    const std::string& label,
                                                    const std::string& initial, int limit) {
  constexpr int kWidth = 60, kHeight = 8;
  TDialog box{program_.Centred(kWidth, kHeight), Wide(title)};
  const std::wstring labelText = Wide(label);
  // Places the field after its caption: a label of 20 cells puts the input at column 24, leaving
  // 33 columns up to 56.
  const int labelWidth = MarkedWidth(labelText);
  TInputLine line{{4 + labelWidth, 2, kWidth - 3, 3}, std::max(limit, 0)};
  TLabel caption{{2, 2, 3 + labelWidth, 3}, labelText, &line};
  TButton ok{{kWidth - 24, kHeight - 3, kWidth - 14, kHeight - 1}, L"O~K~", true};
  TButton cancel{{kWidth - 12, kHeight - 3, kWidth - 2, kHeight - 1}, L"Cancel"};
  box.Insert(line);
  box.Insert(caption);
  box.Insert(ok);
  box.Insert(cancel);
  line.SetText(Wide(initial));
  ok.OnPress = [&box] { box.End(cmOK); };
  cancel.OnPress = [&box] { box.End(cmCancel); };
  box.Focus(line);
  // The two questions with a form of their own say it; any other text takes any text.
  if (label == "Enter partition size")
    box.Help = help::kSizeInput;
  else if (label == "Enter partition id")
    box.Help = help::kTypeCodeInput;
  else
    box.Help = help::kTextInput;
  if (program_.Execute(box) != cmOK) return std::nullopt;
  return WideToUtf8(line.Text());
}

// Lists folders first, marked by a trailing slash, then files; names starting with a dot are left
// out. A folder that cannot be read throws nothing and yields just the way up.
std::vector<std::wstring> FolderEntries(const std::string& folder) {
  std::vector<std::wstring> dirs, files;
  std::error_code ec;
  for (fs::directory_iterator it{folder, ec}, end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // A separate error code keeps one entry of unknown type from ending the loop; such an entry is
    // listed as a file.
    std::error_code typeError;
    if (it->is_directory(typeError))
      dirs.push_back(Wide(name) + L"/");
    else
      files.push_back(Wide(name));
  }
  // Sorting goes by character code, so "B" comes before "a".
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  std::vector<std::wstring> out;
  if (fs::path(folder).lexically_normal() != fs::path("/")) out.push_back(L"../");
  out.insert(out.end(), dirs.begin(), dirs.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}

// Gives nullopt for a blank name. A relative name is joined to the folder and normalised as text,
// without following links: "../" in /data/img becomes /data/.
std::optional<TFileChoice> ResolveFileName(const std::string& folder, const std::string& typed) {
  const std::wstring trimmed = Trimmed(Wide(typed));
  if (trimmed.empty()) return std::nullopt;
  const fs::path name{WideToUtf8(trimmed)};
  const fs::path path = (name.is_absolute() ? name : fs::path(folder) / name).lexically_normal();
  std::error_code ec;
  // A path that does not exist counts as a file, which lets a new file be named.
  if (fs::is_directory(path, ec)) {
    std::string p = path.string();
    // Drops the slash that normalising leaves, /data/ becoming /data, but keeps the root's own.
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return TFileChoice{true, p};
  }
  return TFileChoice{false, path.string()};
}

// forSaving changes nothing but the accept button's text; whether the file exists is left to the
// caller.
std::optional<std::string> TScreenPrompts::FileDialog(const std::string& title,
                                                      const std::string& proposal, bool forSaving) {
  // The proposal names the file; a DOS-style folder in front of it (A:\) names none here, so
  // the dialog starts in the working directory unless the proposal is a path of its own.
  std::string proposedName = proposal;
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  std::string folder = ec ? std::string(1, '.') : cwd.string();
  // "A:\\X.ORG" proposes X.ORG in the working directory, "/tmp/x.img" proposes x.img in /tmp, and
  // a bare name changes neither default.
  if (const size_t sep = proposal.find_last_of('\\'); sep != std::string::npos) {
    proposedName = proposal.substr(sep + 1);
  } else if (const fs::path p{proposal}; p.has_parent_path()) {
    folder = p.parent_path().string();
    proposedName = p.filename().string();
  }

  constexpr int kWidth = 56, kHeight = 19;
  TDialog box{program_.Centred(kWidth, kHeight), Wide(title)};
  TInputLine name{{8, 2, kWidth - 3, 3}, 255};
  TLabel nameLabel{{2, 2, 7, 3}, L"~N~ame", &name};
  TStaticText where{{3, 4, kWidth - 3, 5}, L""};
  TListBox entries{{3, 5, kWidth - 4, kHeight - 4}, TRect{kWidth - 4, 5, kWidth - 3, kHeight - 4}};
  TButton accept{{kWidth - 26, kHeight - 3, kWidth - 15, kHeight - 1},
                 forSaving ? L"~S~ave" : L"~O~pen",
                 true};
  TButton cancel{{kWidth - 14, kHeight - 3, kWidth - 3, kHeight - 1}, L"~C~ancel"};
  box.Insert(name);
  box.Insert(nameLabel);
  box.Insert(where);
  box.Insert(entries);
  box.Insert(accept);
  box.Insert(cancel);

  std::string chosen;
  auto list = [&](const std::string& dir) {
    folder = dir;
    where.SetText(Wide(dir));
    entries.SetLines(FolderEntries(dir));
  };
  // Handles a name from the field or the list alike: a blank one leaves the dialog open, a folder
  // is listed in place, anything else becomes the result and ends the box.
  auto take = [&](const std::string& typed) {
    const auto choice = ResolveFileName(folder, typed);
    if (!choice) return;
    if (choice->IsFolder) {
      // The name is proposed again in the new folder, selected as on opening, also when the
      // folder was typed into it (the field then keeps the focus).
      list(choice->Path);
      name.SetText(Wide(proposedName));
      box.Focus(name);
      name.SelectAll();
      return;
    }
    chosen = choice->Path;
    box.End(cmOK);
  };
  // The focused line is copied with its slash, so a folder shows as one in the field.
  entries.OnMove = [&] {
    if (entries.Count() > 0)
      name.SetText(entries.Lines()[static_cast<size_t>(entries.FocusedLine())]);
  };
  // With the focus on the list its line counts, otherwise the field; an empty list has no line to
  // index and falls back to the field.
  accept.OnPress = [&] {
    if (box.Current() == &entries && entries.Count() > 0)
      take(WideToUtf8(entries.Lines()[static_cast<size_t>(entries.FocusedLine())]));
    else
      take(WideToUtf8(name.Text()));
  };
  cancel.OnPress = [&box] { box.End(cmCancel); };
  list(folder);
  // Set after the list is filled, so the field starts with the proposal and not with a line of the
  // list.
  name.SetText(Wide(proposedName));
  box.Focus(name);
  box.Help = help::kFileDialog;
  // cmOK comes only from take, which has set chosen just before.
  if (program_.Execute(box) != cmOK) return std::nullopt;
  return chosen;
}

void TScreenPrompts::Beep() {
  program_.IO().Beep();
}

}  // namespace veldor::ui
