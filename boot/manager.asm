; Boot manager.
;
; The loader reads sectors 2 to 5 of track 0 to 0000:0800 and jumps to the first byte with
; DS = ES = SS = 0 and SP = 7C00h; the loader's copy of sector 1 stays at 0000:0600. This
; program draws the framed menu of the primary partition table, counts the autoboot time down,
; moves a marker over the entries and boots the chosen one: it reads and checks the entry's boot
; sector (by its linear address where the BIOS has the extended disk services), copies the entry
; into boot-table slot 2, writes sector 1 back and starts the boot sector. A and B boot the floppy drives. What cannot be started gets an error screen.
;
; The image is 2048 bytes with fixed rooms: program part 1 (000h-282h), the option bytes, the
; screen lines and name records that the management program edits, program part 2 (5E7h-615h),
; the pairing record of the management program and program part 3 (7C0h-7FFh). Every room is
; closed with `times`, so code that outgrows one fails to assemble. Shifts by an immediate
; count, pusha and popa need an 80186.

%include "layout.inc"

cpu 186
bits 16
org MEM_MANAGER

%ifdef MAPFILE
[map symbols MAPFILE]
%endif

DEFAULT_AUTOBOOT_TIME equ 60h           ; the template's autoboot time, also for a bad byte
MENU_COLUMN       equ 16
MARKER_COLUMN     equ 18
FIRST_ENTRY_ROW   equ FIXED_LINE_COUNT + 1
COUNTDOWN_ROW     equ 3
COUNTDOWN_COLUMN  equ MENU_COLUMN + 31
ERROR_ROW         equ 11
ERROR_COLUMN      equ 15
STEP_TICKS        equ 19                ; one countdown step, about 1.04 seconds
; Four fixed lines, the separator, at most twelve entries and the bottom frame. Drawing stops
; there even without an end mark, so the entry count can never reach past slot 12.
MAX_LINES         equ FIXED_LINE_COUNT + 1 + PRIMARY_SLOTS + 1
LINES_BESIDE_ENTRIES equ FIXED_LINE_COUNT + 2

SCAN_UP           equ 48h
SCAN_DOWN         equ 50h
SCAN_ENTER        equ 1Ch
SCAN_A            equ 1Eh
SCAN_B            equ 30h

; Fails the assembly unless the next byte lies exactly at image offset %1.
%macro assert_at 1
%%here:
        times (%%here - $$) - (%1) db 0
        times (%1) - (%%here - $$) db 0
%endmacro

; ===================================================================== program part 1 (000h)
part1_start:
start:
        mov     ax, 3                   ; B8h 03h 00h: the installed test looks for this
        ; Start is also the restart after an error screen, so set up a clean stack each time.
        cli
        xor     cx, cx
        mov     ss, cx
        mov     sp, MEM_BOOT_BUFFER
        mov     ds, cx
        mov     es, cx
        sti
        cld
        int     10h                     ; mode 3, clears the screen

        ; An autoboot time that is 00h or not packed BCD counts down from the template's 60 s.
        ; DAA changes a byte exactly when one of its digits is above 9.
        mov     al, [autoboot_time]
        mov     ah, al
        add     al, 0                   ; clears the carry and adjust flags for DAA
        jz      .default_time
        daa
        cmp     al, ah
        je      .time_set
.default_time:
        mov     al, DEFAULT_AUTOBOOT_TIME
.time_set:
        mov     [countdown], al

        ; Draw the screen lines one per row until the first empty record.
        mov     si, fixed_lines
        xor     dx, dx
.draw_line:
        cmp     byte [si], 0
        je      .lines_drawn
        cmp     dh, MAX_LINES
        je      .lines_drawn
        mov     dl, MENU_COLUMN
        call    print_at
        add     si, RECORD_SIZE
        inc     dh
        jmp     short .draw_line
.lines_drawn:
        sub     dh, LINES_BESIDE_ENTRIES + 1
        mov     [highest_index], dh     ; entries - 1; negative when there are none

        ; Thruboot: a single entry is booted at once when the flag is on.
        jnz     .menu_setup             ; the flags of the subtraction
        cmp     byte [thruboot], 01h
        jne     .menu_setup
        xor     ax, ax                  ; entry 0
        call    boot_listed_entry       ; returns when the line has no used slot behind it

.menu_setup:
        mov     ah, 00h
        int     1Ah
        mov     [tick_reference], dx
        ; The marker must stand on an existing entry: a default at or beyond the last entry
        ; starts on entry 0. Without entries (highest index FFh) the selection is never used.
        mov     al, [default_entry]
        cmp     al, [highest_index]
        jbe     .selection_set
        xor     al, al
.selection_set:
        mov     [selection], al

menu:
        mov     si, marker
        call    print_at_marker
poll:
        mov     ah, 01h
        int     16h
        jnz     key
        mov     ah, 00h
        int     1Ah
        mov     ax, dx
        sub     ax, [tick_reference]
        cmp     ax, STEP_TICKS - 1
        jle     poll
        ; Zero is only ever left standing when there was nothing to boot.
        mov     al, [countdown]
        test    al, al
        jz      poll
        mov     [tick_reference], dx
        sub     al, 1                   ; packed BCD decrement
        das
        mov     [countdown], al
        jnz     .show_countdown
        call    boot_selected           ; returns only when there is nothing to boot
        mov     al, [countdown]
.show_countdown:
        mov     ah, al                  ; AL the high digit, AH the low one, stored as a word
        and     ah, 0Fh
        shr     al, 4
        add     ax, '00'
        cmp     al, '0'
        jne     .high_digit
        mov     al, ' '
.high_digit:
        mov     [countdown_digits], ax
        mov     si, countdown_digits
        mov     dx, (COUNTDOWN_ROW << 8) | COUNTDOWN_COLUMN
        call    print_at
        jmp     short poll

key:
        mov     ah, 00h
        int     16h
        push    ax
        mov     si, eraser
        call    print_at_marker
        pop     ax
        ; Without entries only A and B do anything.
        cmp     byte [highest_index], 0
        jl      .other
        mov     al, [selection]
        cmp     ah, SCAN_ENTER          ; first: the key that boots takes the shortest path
        jne     .arrows
        call    boot_listed_entry       ; returns only when there is nothing to boot
        jmp     menu
.arrows:
        cmp     ah, SCAN_UP
        je      .up
        cmp     ah, SCAN_DOWN
        je      .down
.other:
        jmp     other_keys
.up:
        dec     al
        jns     .select
        mov     al, [highest_index]
        jmp     short .select
.down:
        inc     al
        cmp     al, [highest_index]
        jle     .select
        xor     al, al
.select:
        mov     [selection], al
        jmp     menu

; Prints the string at SI over the marker columns of the selected entry's row; nothing when the
; list is empty, so neither marker nor eraser ever touches a frame.
print_at_marker:
        cmp     byte [highest_index], 0
        jl      print_at.return
        mov     dh, [selection]
        add     dh, FIRST_ENTRY_ROW
        mov     dl, MARKER_COLUMN
        ; falls through

; Prints the 00h-ended string at SI from row DH, column DL with the teletype service, which
; keeps the attribute that the mode change left in each cell. Keeps all registers.
print_at:
        pusha
        mov     ah, 02h
        xor     bx, bx
        int     10h
        jmp     short .next_char
.print_char:
        mov     ah, 0Eh
        xor     bx, bx
        int     10h
.next_char:
        lodsb
        test    al, al
        jnz     .print_char
        popa
.return:
        ret

; Boots the entry under the marker. Its boot sector is read and checked before sector 1 is
; written, so an entry that cannot be started never becomes the last selection, and sector 1
; is written once, whole, as the last disk write before the jump. Returns only when there is
; nothing to boot: no entries, or a line with no used slot behind it.
boot_selected:
        cmp     byte [highest_index], 0
        jl      print_at.return
        mov     al, [selection]
; The same with AL = the selection, when the list is known to have entries.
boot_listed_entry:
        ; The lines were written together with the copy of the primary table in the pairing
        ; record. When sector 1 holds another table, a write stopped between the two, and a line
        ; could start another partition than the one it names: nothing is booted until the
        ; management program has made track 0 whole. Without a record of this release (one
        ; written before it, or the deinstall's) there is nothing to compare.
        cmp     word [MEM_PAIRING_RECORD + PAIRING_HEADER], PAIRING_PAIRED_HEADER
        jne     .tables_checked
        mov     si, MEM_PRIMARY_TABLE
        mov     di, MEM_PAIRING_RECORD + PAIRING_PRIMARY_TABLE
        mov     cx, PRIMARY_SLOTS * ENTRY_SIZE / 2
        repe cmpsw
        jne     disk_problem
.tables_checked:
        cbw
        shl     ax, 4
        add     ax, MEM_PRIMARY_TABLE
        xchg    si, ax
        cmp     byte [si + ENTRY_SYS_TYPE], 0
        je      print_at.return
        mov     dx, [si]                ; DL drive, DH head
        mov     cx, [si + 2]            ; CL sector + cylinder bits 8-9, CH cylinder bits 0-7
        call    load_entry_sector
        mov     di, MEM_LAST_SELECTION
        mov     cx, 8
        rep movsw
        mov     ax, 0301h               ; write sector 1 back with the last selection
        mov     bx, MEM_MBR_COPY
        mov     cx, MASTER_BOOT_SECTOR  ; CH cylinder 0, CL sector 1
        mov     dx, HARD_DISK
        call    disk_io
        jc      disk_problem
        mov     dl, [MEM_LAST_SELECTION]    ; the drive the boot sector came from
        ; falls through

; Starts the checked boot sector at 0000:7C00 with DL = the drive it came from.
start_boot_sector:
        push    dx
        mov     ax, 3
        int     10h
        pop     dx
        mov     si, MEM_LAST_SELECTION
        mov     sp, MEM_BOOT_BUFFER
        jmp     0000h:MEM_BOOT_BUFFER

; Reads one sector at CX, DX to 0000:7C00 and returns when it carries the 55h AAh signature;
; a sector that cannot be read or has no signature gets the error screen. Keeps SI.
load_boot_sector:
        mov     ax, 0201h
        mov     bx, MEM_BOOT_BUFFER
        call    disk_io
.check:
        jc      disk_problem
        cmp     word [MEM_BOOT_SIGNATURE], 0AA55h
        je      disk_io.done
not_loadable:
        mov     si, msg_no_loader
        jmp     short error_screen
disk_problem:
        mov     si, msg_disk_problem
        jmp     short error_screen

; One INT 13h transfer (AX, BX, CX, DX and for AH = 42h SI as for the call) with at most five
; attempts and a reset of the same drive after each failure. Carry set when all five failed.
; Keeps all registers but DI.
disk_io:
        mov     di, ATTEMPTS
.attempt:
        pusha
        int     13h
        popa
        jnc     .done
        pusha
        mov     ah, 00h
        int     13h
        popa
        ; A failed packet read may have set the packet's count to what it transferred.
        mov     byte [packet_count], 1
        dec     di
        jnz     .attempt
        stc
.done:
        ret

; Shows the message at SI and the key prompt, waits for a key and starts over.
error_screen:
        mov     ax, 3
        int     10h
        mov     dx, (ERROR_ROW << 8) | ERROR_COLUMN
        call    print_at
        mov     si, msg_press_key
        inc     dh
        call    print_at
        mov     ah, 00h
        int     16h
        ; The restart shows the menu even with thruboot on, so that the floppy keys stay
        ; reachable. Only the copy in memory changes; the next power-on reads the flag again.
        mov     byte [thruboot], 0
        jmp     start

marker:           db 0F0h, '>', 0
eraser:           db '   ', 0
msg_no_loader:    db " Bootstraploader des Betriebssystems nicht ladbar!", 0
msg_disk_problem: db "  FD/HD-Probleme : Bootvorgang wurde abgebrochen!   ", 0
msg_press_key:    db "             weiter -> Taste dr", 81h, "cken ", 0

; Working variables; they change in memory only, never on disk.
countdown:        db 0                  ; remaining seconds, packed BCD
tick_reference:   dw 0                  ; low word of the tick count at the last step
selection:        db 0                  ; entry under the marker, 0-based
highest_index:    db 0                  ; entries - 1, signed
countdown_digits: db '  ', 0
part1_end:

        times MGR_AUTOBOOT_TIME - ($ - $$) db 0

; ===================================================================== options (283h)
        assert_at MGR_AUTOBOOT_TIME
autoboot_time:    db DEFAULT_AUTOBOOT_TIME ; packed BCD seconds
        assert_at MGR_DEFAULT_ENTRY
default_entry:    db 00h
        assert_at MGR_THRUBOOT
thruboot:         db 00h

; ===================================================================== screen lines (286h)
; Each line is a 48-byte record: 47 characters of code page 437 and a 00h.
%define FRAME_TEXT_WIDTH 45

%macro frame_line 3                     ; left, fill, right
        db      %1
        times   FRAME_TEXT_WIDTH db %2
        db      %3, 0
%endmacro

%macro text_line 1                      ; the text is padded with spaces to 45 characters
%%text:
        db      0BAh, %1
        times   FRAME_TEXT_WIDTH + 1 - ($ - %%text) db ' '
        db      0BAh, 0
%endmacro

%define AUTHOR_CREDIT "VELDOR-Team"
%define SECOND_CREDIT "Freie Software"
%strlen SECOND_CREDIT_LENGTH SECOND_CREDIT

fixed_lines:
        assert_at MGR_FIXED_LINES
        frame_line 0C9h, 0CDh, 0BBh
        assert_at MGR_FIXED_LINES + RECORD_SIZE
        text_line {"  Lumbe-Boot-Manager V", RELEASE_SHORT, " von ", AUTHOR_CREDIT}
        assert_at MGR_FIXED_LINES + 2 * RECORD_SIZE
%assign SECOND_CREDIT_INDENT (FRAME_TEXT_WIDTH - SECOND_CREDIT_LENGTH) / 2
second_credit:
        db      0BAh
        times   SECOND_CREDIT_INDENT db ' '
        db      SECOND_CREDIT
        times   FRAME_TEXT_WIDTH + 1 - ($ - second_credit) db ' '
        db      0BAh, 0
        assert_at MGR_FIXED_LINES + 3 * RECORD_SIZE
        text_line "     Autoboot des Systemes in    Sekunden    "

; ===================================================================== name records (346h)
        assert_at MGR_NAME_RECORDS
        frame_line 0C7h, 0C4h, 0B6h     ; record 0: separator
        frame_line 0C8h, 0CDh, 0BCh     ; record 1: bottom frame of a list without entries
        db      0                       ; record 2: end mark
        ; The rest of the records up to byte 0 of record 14 (5E6h) are zero.
        times MGR_PROGRAM_PART2 - ($ - $$) db 0

; ===================================================================== program part 2 (5E7h)
        assert_at MGR_PROGRAM_PART2
part2_start:
; Keys other than Up, Down and Enter (scan code in AH): A and B boot a floppy drive, the rest
; are ignored.
other_keys:
        mov     dl, 0
        cmp     ah, SCAN_A
        je      boot_floppy
        inc     dx
        cmp     ah, SCAN_B
        je      boot_floppy
        jmp     menu

; Boots sector 1 of floppy drive DL. Sector 1 of the hard disk is not written, so the last
; selection stays as it is.
boot_floppy:
        xor     dh, dh
        mov     cx, 0001h
        call    load_boot_sector
        jmp     start_boot_sector

; The disk address packet of the extended read (INT 13h function 42h): one sector to
; 0000:7C00 from the linear sector that load_entry_sector puts in.
packet:           db 10h, 0
packet_count:     dw 1
                  dw MEM_BOOT_BUFFER, 0
packet_sector:    dd 0, 0
part2_end:

        times MGR_PAIRING_RECORD - ($ - $$) db 0

; ===================================================================== pairing record (616h)
; Stamped by the management program at every write; boot_listed_entry compares its copy of the
; primary table with sector 1's.
        times MGR_PROGRAM_PART3 - ($ - $$) db 0

; ===================================================================== program part 3 (7C0h)
        assert_at MGR_PROGRAM_PART3
part3_start:
; Reads the boot sector of the entry at SI (DX, CX its first four bytes) to 0000:7C00 and returns
; when it carries the signature; otherwise the error screen. Where the BIOS has the extended
; disk services the sector is read by the entry's linear first sector, so that partitions beyond
; cylinder 1023 boot; otherwise by CHS, where an entry whose start lies in cylinder 1023 (the
; CHS address that other tools write for every place beyond it) cannot be reached. Keeps SI.
load_entry_sector:
        mov     ah, 41h                 ; DL the drive, which the call keeps
        mov     bx, 55AAh
        int     13h
        jc      .by_chs
        cmp     bx, 0AA55h
        jne     .by_chs
        shr     cl, 1                   ; bit 0: the packet functions 42h to 44h and 47h, 48h
        jnc     .by_chs
        push    si
        add     si, ENTRY_FIRST_SECTOR
        mov     di, packet_sector
        movsw
        movsw
        mov     si, packet
        mov     ax, 4200h
        call    disk_io
        pop     si
        jmp     load_boot_sector.check
.by_chs:
        mov     dx, [si]                ; the check changed BX, CX and DH
        mov     cx, [si + 2]
        mov     ax, cx
        or      al, 3Fh                 ; FFFFh only for cylinder 1023: CH and CL bits 6-7 all ones
        inc     ax
        jz      .unreachable
        jmp     load_boot_sector
.unreachable:
        jmp     not_loadable
part3_end:

        times MGR_SIZE - ($ - $$) db 0
