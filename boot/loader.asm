; Master-boot-record loader.
;
; The BIOS loads sector 1 of the first hard disk to 0000:7C00 and jumps there. The loader moves
; itself to 0000:0600, reads sectors 2 to 17 of track 0 to 0000:0800 and starts the boot manager
; when its first bytes are B8h 03h. Otherwise it says so, waits for a key and boots boot-table
; slot 2, the entry the boot manager booted last. It never writes to the disk and never changes
; the screen mode. 8086 instructions only: it runs before anything is known about the processor.

cpu 8086
bits 16
org 0600h

%ifdef MAPFILE
[map symbols MAPFILE]
%endif

RELOCATED       equ 0600h       ; where the loader runs after the move
BIOS_LOAD       equ 7C00h       ; where the BIOS put sector 1; later the fallback buffer
MANAGER         equ 0800h       ; boot manager, sectors 2 to 5 of track 0
MANAGER_SECTORS equ 16          ; sectors 2 to 17 in one read; 6 to 17 are ignored
LAST_SELECTION  equ RELOCATED + 1CEh    ; boot-table slot 2 in the copy
INSTALLED_WORD  equ 03B8h       ; B8h 03h: the manager's first instruction, mov ax,3
ATTEMPTS        equ 5

loader_start:
        cli
        xor     ax, ax
        mov     ss, ax
        mov     sp, BIOS_LOAD
        mov     ds, ax
        mov     es, ax
        sti
        cld
        mov     si, BIOS_LOAD
        mov     di, RELOCATED
        mov     cx, 256
        rep movsw
        jmp     0000h:relocated

relocated:
        mov     di, ATTEMPTS
.read_manager:
        mov     ax, 0200h + MANAGER_SECTORS
        mov     cx, 0002h               ; cylinder 0, sector 2
        mov     dx, 0080h               ; head 0, drive 80h
        mov     bx, MANAGER
        int     13h
        jnc     .loaded
        xor     ax, ax                  ; reset drive 80h
        mov     dx, 0080h
        int     13h
        dec     di
        jnz     .read_manager
        jmp     short fallback
.loaded:
        cmp     word [MANAGER], INSTALLED_WORD
        jne     fallback
        jmp     0000h:MANAGER

fallback:
        mov     si, message
.print:
        lodsb
        test    al, al
        jz      .wait_key
        mov     ah, 0Eh
        mov     bx, 0007h
        int     10h
        jmp     short .print
.wait_key:
        xor     ax, ax
        int     16h

        mov     di, ATTEMPTS
.read_last:
        mov     dx, [LAST_SELECTION]    ; DL drive, DH head
        mov     cx, [LAST_SELECTION + 2] ; CL sector + cylinder bits 8-9, CH cylinder bits 0-7
        mov     bx, BIOS_LOAD
        mov     ax, 0201h
        int     13h
        jnc     .start_last
        xor     ax, ax                  ; reset the drive of the failed read
        mov     dx, [LAST_SELECTION]
        int     13h
        dec     di
        jnz     .read_last
        int     18h
        ; A BIOS whose INT 18h returns has nothing left to boot; the buffer holds no checked
        ; sector, so stop here rather than jump into it.
.halt:
        hlt
        jmp     short .halt

.start_last:
        mov     si, LAST_SELECTION
        mov     dl, [si]
        jmp     0000h:BIOS_LOAD

message:
        db      "Boot-Manager kann nicht geladen werden!", 0Dh, 0Ah
        db      "Boote nach Tastendruck letzte Auswahl!", 0
loader_end:

        ; The loader area ends where the primary partition table begins; a loader that grows
        ; past it makes this count negative and the assembly fails.
        times   0EEh - ($ - $$) db 0
        times   13 * 16 db 0            ; primary partition table, empty
        times   4 * 16 db 0             ; boot table, empty
        db      55h, 0AAh
