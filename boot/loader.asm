; Master-boot-record loader.
;
; The BIOS loads sector 1 of the first hard disk to 0000:7C00 and jumps there. The loader moves
; itself to 0000:0600, reads sectors 2 to 17 of track 0 to 0000:0800 and starts the boot manager
; when its first bytes are B8h 03h. Otherwise it says so, waits for a key and boots boot-table
; slot 2, the entry the boot manager booted last: by CHS, or, when its start lies in cylinder
; 1023 (beyond CHS reach), by its linear first sector through the BIOS's extended read. It never
; writes to the disk and never changes the screen mode. 8086 instructions only: it runs before
; anything is known about the processor.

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
        mov     si, sp                  ; MEM_BOOT_BUFFER
        mov     di, MEM_MBR_COPY
        mov     cx, 256
        rep movsw
        jmp     0000h:relocated

relocated:
        ; The copy leaves CX = 0, DI just past the copy, where the boot manager goes, and SI just
        ; past the sector at 7C00h, at free memory.
%if MEM_MBR_COPY + MBR_SIZE != MEM_MANAGER
%error "the boot manager must follow the copy of sector 1"
%endif
        mov     ax, 0200h + MANAGER_SECTORS
        mov     cl, MANAGER_FIRST_SECTOR ; CH (0 after the copy) cylinder 0, CL sector 2
        mov     dx, HARD_DISK           ; head 0, drive 80h
        mov     bx, di                  ; MEM_MANAGER
        call    disk_io
        jc      fallback
        cmp     word [bx], INSTALLED_WORD
        jne     fallback
        jmp     bx                      ; 0000:0800, CS is 0 since the jump above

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

        mov     bp, MEM_LAST_SELECTION
        mov     dx, [bp]                ; DL drive, DH head
        mov     cx, [bp + 2]            ; CL sector + cylinder bits 8-9, CH cylinder bits 0-7
        mov     bx, MEM_BOOT_BUFFER
        ; A disk address packet for the extended read, on the stack: the entry's linear first
        ; sector, one sector, to 0000:7C00.
        xor     ax, ax
        push    ax                      ; linear sector, bits 32-63
        push    ax
        push    word [bp + ENTRY_FIRST_SECTOR + 2]
        push    word [bp + ENTRY_FIRST_SECTOR]
        push    ax                      ; buffer segment 0
        push    bx
        push    ax                      ; the count, which disk_io sets
        mov     al, 10h
        push    ax                      ; the packet's size
        mov     si, sp
        ; An entry whose start lies in cylinder 1023 (where other tools put every start beyond
        ; it) is read by that packet; a BIOS without the extended services fails the read, and
        ; the entry is not booted. Every other entry is read by CHS.
        mov     ax, cx
        or      al, 3Fh                 ; FFFFh only for cylinder 1023: CH and CL bits 6-7 all ones
        inc     ax
        jnz     .by_chs
        mov     ah, 42h
        jmp     short .read_last
.by_chs:
        mov     ax, 0201h
.read_last:
        call    disk_io
        jc      .give_up
        mov     sp, bx                  ; MEM_BOOT_BUFFER, above the packet
        mov     si, bp                  ; DL is still the drive
        jmp     bx                      ; 0000:7C00
.give_up:
        int     18h
        ; A BIOS whose INT 18h returns has nothing left to boot; the buffer holds no checked
        ; sector, so stop here rather than jump into it.
.halt:
        hlt
        jmp     short .halt

; One INT 13h transfer with AX, BX, CX, DX as for the call and SI at a disk address packet, whose
; count is set to one sector before each attempt (other calls pass SI at free memory): at most
; five attempts, with a reset of the drive in DL after each failure. Carry set when all five
; failed. Keeps all registers but DI.
disk_io:
        mov     di, ATTEMPTS
.attempt:
        mov     byte [si + 2], 1        ; a failed packet read may have lowered its count
        push    ax
        int     13h
        pop     ax
        jnc     .done
        push    ax
        xor     ax, ax
        int     13h
        pop     ax
        dec     di
        jnz     .attempt
        stc
.done:
        ret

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
