// What F1 shows in each dialog: what the dialog does, its keys and what its fields take. Each
// text fits the help box of an 80x24 screen (at most 16 rows of 70 characters).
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
