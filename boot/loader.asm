; Master-boot-record loader.
;
; The BIOS loads sector 1 of the first hard disk to 0000:7C00 and jumps there. The loader moves
; itself to 0000:0600, reads sectors 2 to 17 of track 0 to 0000:0800 and starts the boot manager
; when its first bytes are B8h 03h. Otherwise it says so, waits for a key and boots boot-table
; slot 2, the entry the boot manager booted last. It never writes to the disk and never changes
; the screen mode. 8086 instructions only: it runs before anything is known about the processor.

%include "layout.inc"

cpu 8086
bits 16
org MEM_MBR_COPY                ; where the loader runs after the move

%ifdef MAPFILE
[map symbols MAPFILE]
%endif

MANAGER_SECTORS equ 16          ; sectors 2 to 17 in one read; 6 to 17 are ignored

loader_start:
        cli
        xor     ax, ax
        mov     ss, ax
        mov     sp, MEM_BOOT_BUFFER
        mov     ds, ax
        mov     es, ax
        sti
        cld
        mov     si, MEM_BOOT_BUFFER
        mov     di, MEM_MBR_COPY
        mov     cx, 256
        rep movsw
        jmp     0000h:relocated

relocated:
        mov     di, ATTEMPTS
.read_manager:
        mov     ax, 0200h + MANAGER_SECTORS
        mov     cx, MANAGER_FIRST_SECTOR ; CH cylinder 0, CL sector 2
        mov     dx, HARD_DISK           ; head 0, drive 80h
        mov     bx, MEM_MANAGER
        int     13h
        jnc     .loaded
        xor     ax, ax                  ; reset drive 80h
        mov     dx, HARD_DISK
        int     13h
        dec     di
        jnz     .read_manager
        jmp     short fallback
.loaded:
        cmp     word [MEM_MANAGER], INSTALLED_WORD
        jne     fallback
        jmp     0000h:MEM_MANAGER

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
        mov     dx, [MEM_LAST_SELECTION]    ; DL drive, DH head
        mov     cx, [MEM_LAST_SELECTION + 2] ; CL sector + cylinder bits 8-9, CH cylinder bits 0-7
        mov     bx, MEM_BOOT_BUFFER
        mov     ax, 0201h
        int     13h
        jnc     .start_last
        xor     ax, ax                  ; reset the drive of the failed read
        mov     dx, [MEM_LAST_SELECTION]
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
        mov     si, MEM_LAST_SELECTION
        mov     dl, [si]
        jmp     0000h:MEM_BOOT_BUFFER

message:
        db      "Boot-Manager kann nicht geladen werden!", 0Dh, 0Ah
        db      "Boote nach Tastendruck letzte Auswahl!", 0
loader_end:

        ; The loader area ends where the primary partition table begins; a loader that grows
        ; past it makes this count negative and the assembly fails.
        times   MBR_PRIMARY_TABLE - ($ - $$) db 0
        times   MBR_BOOT_TABLE - MBR_PRIMARY_TABLE db 0    ; primary partition table, empty
        times   MBR_SIGNATURE - MBR_BOOT_TABLE db 0        ; boot table, empty
        db      55h, 0AAh
