/*
 * Holds the F1 help of the dialogs and prompts as constant wide strings. The code that builds a
 * dialog puts one of them into its Help member, as TMainWindow's constructor and TScreenPrompts
 * do, and TProgram::ShowHelp sizes a THelpBox from it. Rows are literals joined by the language,
 * so each row but a text's last ends in \n; without it two rows run together. The header must be
 * included here: its extern declarations let these const pointers be seen by other files.
 */
#include "ui/help_texts.h"

namespace veldor::ui::help {

// The letters meant by Alt+letter are the ones between tildes in main_window.h, which need not
// come first: l presses Reload, t DeInstall and x Exit. F10 and Alt-X are taken by
// TProgram::Dispatch before the window sees a key.
const wchar_t* const kMainWindow =
    L"Install comes first: Add, Edit, Remove, Reload, Save and\n"
    L"Dummy work on the boot manager's menu, so they are grey\n"
    L"until the boot manager is on the disk.\n"
    L"The upper list is that menu (up to 12 entries), the lower\n"
    L"one the disk's partition table (4 slots). Only Save writes\n"
    L"to the disk; until then the status line says \"unsaved\" and\n"
    L"Exit, Reload and Install (it rereads the disk) ask first.\n"
    L"Dummy fills free room of the table with placeholders.\n"
    L"Options: the menu's timeout, default entry and Thruboot.\n"
    L"Keys: Tab/Shift-Tab next/previous control, Up/Down and\n"
    L"PgUp/PgDn move, Enter or Space press, Alt+letter (or Esc,\n"
    L"then the letter) that button, F10 About, Alt-X Exit.";

// The forms a size may have stand in kSizeInput too, which is shown while the size is being asked
// for; a change to them belongs in both texts.
const wchar_t* const kAddPartition =
    L"The disk's partitions and free areas, in disk order. Choose\n"
    L"a free area (Up/Down) and press Add: it asks for the size\n"
    L"of a new partition at the area's start. Ok puts the new\n"
    L"partitions into the menu as DUMMY AS NONAME (Edit gives\n"
    L"them a type and name), Cancel forgets them.\n"
    L"Sizes: a number and KB or MB, as 20 MB, 20MB or 512 kb.\n"
    L"Keys: Up/Down a line, Alt-A Add, Alt-O Ok, Esc/Alt-C Cancel.";

// Gives the detail behind the word placeholders in kMainWindow. Slots count from 1 here, as in
// that text's four.
const wchar_t* const kDummyPartitions =
    L"Tag free areas (Up/Down, then Tag) to cover them with a\n"
    L"dummy entry (type FFh) in slot 3 or 4 of the partition\n"
    L"table, so that other tools put no partition there. Ok\n"
    L"makes the dummies, Cancel leaves the table as it was.\n"
    L"Keys: Up/Down a line, Alt-T Tag, Alt-O Ok, Esc/Alt-C Cancel.";

// Two number rules meet in this dialog: 83 typed as an address is decimal, while 83 typed as a
// type code is hexadecimal, thus 131. The code is asked for in a box of its own, with
// kTypeCodeInput as its help.
const wchar_t* const kEditPartition =
    L"The menu entry's name, first and last\n"
    L"address (track = cylinder, head, sector;\n"
    L"each below the bound beside it) and type.\n"
    L"Check tests the addresses, Ok takes them.\n"
    L"The first key replaces a field's text,\n"
    L"Left/Right/Home/End keep it to edit;\n"
    L"numbers are decimal ($ for hexadecimal).\n"
    L"The last type item asks for any code in\n"
    L"hexadecimal: 83, 83h or 0x83; Esc there\n"
    L"goes back to this dialog.\n"
    L"Keys: Tab next field, Up/Down a type,\n"
    L"Alt-H Check, Alt-O Ok, Esc/Alt-C Cancel.";

// By this text Ok writes to the disk itself, whereas the choices described in kOptions wait in
// memory for Save.
const wchar_t* const kInstall =
    L"Puts the boot manager on the disk. Left: the disk's\n"
    L"partition table; right: the menu the boot manager starts\n"
    L"with. Move > (Alt->) moves the focused left line to the\n"
    L"right, Move < (Alt-<) takes one back. \"Save old table\"\n"
    L"writes the old boot sector to a file (BOOTSECT.ORG) for\n"
    L"DeInstall to put back.\n"
    L"Ok asks twice, then writes track 0.\n"
    L"Cancel writes nothing; it asks before it drops lines\n"
    L"moved to the right.\n"
    L"Keys: Tab next control, Up/Down a line, Space on/off,\n"
    L"Alt-O Ok, Esc or Alt-C Cancel.";

// The main window's text names the same three settings in brief, so a renamed or added one touches
// kMainWindow as well.
const wchar_t* const kOptions =
    L"How the boot manager's menu behaves at boot time:\n"
    L"Autoboot after: seconds (1 to 99) until the default\n"
    L"entry boots.\n"
    L"Default Bootpartition: the entry that boots then.\n"
    L"Thruboot Option: with a single entry, boot it at\n"
    L"once, not waiting.\n"
    L"OK keeps them in memory (Save writes them to disk).\n"
    L"Cancel forgets them.\n"
    L"Keys: Tab next control, Up/Down an entry, Space\n"
    L"on/off, Enter OK, Esc Cancel.";

// Even a plain dialog needs some text here, since ShowHelp opens no box when Help is empty.
const wchar_t* const kAbout = L"The program's name, release and credits. Enter or Esc closes it.";

// Shared by every box of TScreenPrompts::MessageBox, with one button or three, so it names none of
// them.
const wchar_t* const kMessageBox =
    L"Answer with a button: Enter presses the focused one, Tab moves,\n"
    L"the letter (or Alt+letter) presses its button, Esc cancels.";

// InputBox picks this text by the exact label "Enter partition size".
const wchar_t* const kSizeInput =
    L"The size of the new partition: a number and KB or MB, in any case,\n"
    L"with or without a blank: 20 MB, 20MB, 512 kb. The first key\n"
    L"replaces the proposal; Left/Right/Home/End keep it for editing.\n"
    L"Enter takes the size, Esc cancels.";

// Chosen by the label "Enter partition id". The three spellings of 83 stand for one value, and Esc
// makes InputBox return no value.
const wchar_t* const kTypeCodeInput =
    L"The partition's type code in hexadecimal, as every tool shows it:\n"
    L"83, 83h or 0x83 (Linux), 0b (FAT 32), 07 (NTFS). The first key\n"
    L"replaces the proposal. Enter takes it; Esc goes back to the dialog\n"
    L"without changing the entry.";

// The fallback of InputBox for any other label, hence no word on what the field accepts.
const wchar_t* const kTextInput =
    L"The first key replaces the proposed text; Left/Right/Home/End keep\n"
    L"it for editing. Enter takes the text, Esc cancels.";

// Describes what FolderEntries lists and how FileDialog and ResolveFileName treat a name; it has
// to follow changes there.
const wchar_t* const kFileDialog =
    L"Type a file name (a name alone is in the folder shown) or choose a\n"
    L"line of the list with Up/Down: a folder opens, a file is taken.\n"
    L"\"../\" goes one folder up. In the folder opened the name is proposed\n"
    L"again, selected: typing replaces it. Enter takes the name, Esc cancels.";

}  // namespace veldor::ui::help
