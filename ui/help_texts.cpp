#include "ui/help_texts.h"

namespace veldor::ui::help {

const wchar_t* const kMainWindow =
    L"The upper list is the boot manager's menu (up to 12 partitions), the\n"
    L"lower one the disk's own partition table (4 slots).\n"
    L"Add, Edit, Remove, Reload, Save and Dummy are grey until the boot\n"
    L"manager is on the disk: Install comes first. Save writes the lists\n"
    L"to the disk; nothing reaches it before. Dummy fills free room of the\n"
    L"partition table with placeholder entries. Options sets the menu's\n"
    L"timeout, its default entry and Thruboot.\n"
    L"\n"
    L"Keys: Tab/Shift-Tab next/previous control, Up/Down/PgUp/PgDn a line,\n"
    L"Enter or Space presses a button, Alt+letter (or Esc, then the\n"
    L"letter) the button with that letter, F10 About, Alt-X Exit.\n"
    L"The status line says \"unsaved\" while changes wait for Save; Exit,\n"
    L"Reload and Install (it reads the disk again) ask before they go.";

const wchar_t* const kAddPartition =
    L"The disk's areas in disk order: partitions and free room.\n"
    L"Choose a free area with Up/Down and press Add: it asks for the size\n"
    L"of a new partition at the start of that area. Ok puts the new\n"
    L"partitions into the menu (as DUMMY AS NONAME: give them a type and\n"
    L"name with Edit), Cancel forgets them.\n"
    L"\n"
    L"Sizes: a number and KB or MB, as 20 MB, 20MB or 512 kb.\n"
    L"Keys: Up/Down a line, Alt-A Add, Alt-O Ok, Esc or Alt-C Cancel.";

const wchar_t* const kDummyPartitions =
    L"Tag free areas (Up/Down, then Tag) to cover them with a dummy entry\n"
    L"(type FFh) in slot 3 or 4 of the partition table, so that other\n"
    L"tools do not put a partition there. Ok makes the dummies, Cancel\n"
    L"leaves the table as it was.\n"
    L"\n"
    L"Keys: Up/Down a line, Alt-T Tag, Alt-O Ok, Esc or Alt-C Cancel.";

const wchar_t* const kEditPartition =
    L"The menu entry's name, its first and last address (track =\n"
    L"cylinder, head, sector; each below the bound beside it) and its type.\n"
    L"Check tests the addresses, Ok takes them.\n"
    L"\n"
    L"Fields: the first key replaces the text, Left/Right/Home/End keep it\n"
    L"for editing; numbers are decimal ($ for hexadecimal).\n"
    L"The last type item asks for any code, in hexadecimal: 83, 83h or\n"
    L"0x83; Esc there goes back to this dialog.\n"
    L"Keys: Tab next field, Up/Down a type, Alt-H Check, Alt-O Ok,\n"
    L"Esc or Alt-C Cancel.";

const wchar_t* const kInstall =
    L"Puts the boot manager on the disk. The left list holds the disk's\n"
    L"partition table, the right one the menu the boot manager starts with:\n"
    L"Move > (Alt->) moves the focused line of the left list to the right\n"
    L"one, Move < (Alt-<) takes one back. \"Save old table\" writes the old boot\n"
    L"sector to a file (BOOTSECT.ORG), which DeInstall puts back.\n"
    L"Ok asks twice, then writes track 0; Cancel writes nothing, and asks\n"
    L"before it drops lines moved to the right.\n"
    L"\n"
    L"Keys: Tab next control, Up/Down a line, Space on/off, Alt-O Ok,\n"
    L"Esc or Alt-C Cancel.";

const wchar_t* const kOptions =
    L"How the boot manager's menu behaves at boot time:\n"
    L"Autoboot after: seconds (1 to 99) until the default entry boots.\n"
    L"Default Bootpartition: the entry that boots then.\n"
    L"Thruboot Option: with a single entry, boot it at once, not waiting.\n"
    L"OK keeps these in memory (Save writes them); Cancel forgets them.\n"
    L"\n"
    L"Keys: Tab next control, Up/Down an entry, Space on/off, Enter OK,\n"
    L"Esc Cancel.";

const wchar_t* const kAbout = L"The program's name, release and credits. Enter or Esc closes it.";

const wchar_t* const kMessageBox =
    L"Answer with a button: Enter presses the focused one, Tab moves,\n"
    L"the letter (or Alt+letter) presses its button, Esc cancels.";

const wchar_t* const kSizeInput =
    L"The size of the new partition: a number and KB or MB, in any case,\n"
    L"with or without a blank: 20 MB, 20MB, 512 kb. The first key\n"
    L"replaces the proposal; Left/Right/Home/End keep it for editing.\n"
    L"Enter takes the size, Esc cancels.";

const wchar_t* const kTypeCodeInput =
    L"The partition's type code in hexadecimal, as every tool shows it:\n"
    L"83, 83h or 0x83 (Linux), 0b (FAT 32), 07 (NTFS). The first key\n"
    L"replaces the proposal. Enter takes it; Esc goes back to the dialog\n"
    L"without changing the entry.";

const wchar_t* const kTextInput =
    L"The first key replaces the proposed text; Left/Right/Home/End keep\n"
    L"it for editing. Enter takes the text, Esc cancels.";

const wchar_t* const kFileDialog =
    L"Type a file name (a name alone is in the folder shown) or choose a\n"
    L"line of the list with Up/Down: a folder opens, a file is taken.\n"
    L"\"../\" goes one folder up. In the folder opened the name is proposed\n"
    L"again, selected: typing replaces it. Enter takes the name, Esc cancels.";

}  // namespace veldor::ui::help
