// What F1 shows in each dialog: what the dialog does, its keys and what its fields take. Rows
// are kept short, so that the help box covers little of the dialog; a text of more rows than
// the box shows at once (kHelpPageRows) scrolls there.
#pragma once

namespace veldor::ui::help {

extern const wchar_t* const kMainWindow;
extern const wchar_t* const kAddPartition;
extern const wchar_t* const kDummyPartitions;
extern const wchar_t* const kEditPartition;
extern const wchar_t* const kInstall;
extern const wchar_t* const kOptions;
extern const wchar_t* const kAbout;
extern const wchar_t* const kMessageBox;
extern const wchar_t* const kSizeInput;
extern const wchar_t* const kTypeCodeInput;
extern const wchar_t* const kTextInput;
extern const wchar_t* const kFileDialog;

}  // namespace veldor::ui::help
