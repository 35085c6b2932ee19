; A small monitor ROM, written the way real ROMs are: the processor's own
; entries at 0000H, unused restarts filled with FFH, a jump vector for
; callers outside, text inline after CALL and RST, commands dispatched
; through a table of words (PUSH DE / RET), a hook in RAM, a switch through
; a table of JR rows, a JR whose offset the program writes, an IM 2 vector
; table and EX (SP),HL dispatch.
	.module rommon
	.area	ROM (ABS)

	ticks	= 0xC000
	hook	= 0xC002
	cursor	= 0xC004
	port	= 0x98

	.org	0x0000
reset:	di
	jp	start
	.rept	4
	.db	0xFF
	.endm

	.org	0x0008
rst_print:			; RST 08H: print the text that follows, up to 0
	jp	print_inline
	.rept	5
	.db	0xFF
	.endm

	.org	0x0010
rst_putc:			; RST 10H: print A
	out	(port),a
	ret
	.rept	5
	.db	0xFF
	.endm

	.org	0x0018
rst_byte:			; RST 18H: print the hex byte that follows the RST
	ex	(sp),hl
	ld	a,(hl)
	inc	hl
	ex	(sp),hl
	jp	print_hex
	.rept	25
	.db	0xFF
	.endm

	.org	0x0038
int_mode1:
	push	af
	ld	a,(ticks)
	inc	a
	ld	(ticks),a
	pop	af
	ei
	reti
	.rept	34
	.db	0xFF
	.endm

	.org	0x0066
nmi:	push	hl
	ld	hl,(hook)
	ex	(sp),hl
	ret			; on to the hook, through EX (SP),HL
	.rept	20
	.db	0xFF
	.endm

	.org	0x0080
vectors:			; entries for programs loaded from outside
	jp	putc
	jp	print_hl_text
	jp	print_hex
	jp	dispatch
	jp	set_hook

start:	ld	sp,#0xFF00
	ld	a,#>im2_table
	ld	i,a
	im	2
	ld	hl,#idle
	ld	(hook),hl
	ei
	rst	0x08
	.ascii	"ROM MONITOR 1.0"
	.db	0
	call	print_inline
	.ascii	"READY"
	.db	13,10,0
	rst	0x18
	.db	0x42
	ld	a,#2
	call	dispatch
	ld	a,#1
	call	switch
	ld	a,#2
	call	pswitch
	ld	a,#1
	call	xdispatch
main:	ld	hl,(hook)
	call	call_hl
	call	read_key
	call	dispatch
	jr	main

call_hl:
	jp	(hl)

read_key:
	in	a,(port)
	and	#3
	ret

; Commands through a table of words, entered by PUSH DE / RET.
dispatch:
	ld	hl,#commands
	add	a,a
	ld	e,a
	ld	d,#0
	add	hl,de
	ld	e,(hl)
	inc	hl
	ld	d,(hl)
	push	de
	ret

; A switch through JR rows.
switch:	add	a,a
	ld	e,a
	ld	d,#0
	ld	hl,#jr_rows
	add	hl,de
	jp	(hl)
jr_rows:
	jr	case0
	jr	case1
	jr	case2
case0:	ld	a,#'0'
	jp	putc
case1:	ld	a,#'1'
	jp	putc
case2:	call	print_inline
	.ascii	"TWO"
	.db	0
	ret

; A switch through a JR whose offset the program writes (as programs
; loaded into RAM do): the JR lands on one of the JR rows behind it.
pswitch:
	add	a,a
	ld	(pjump+1),a
pjump:	jr	prow0
prow0:	jr	pcase0
	jr	pcase1
	jr	pcase2
pcase0:	ld	a,#'A'
	jp	putc
ptext:	.ascii	"ABC"
	.db	0
pcase1:	ld	a,#'B'
	jp	putc
pcase2:	ld	a,#'C'
	jp	putc

; Dispatch through a table of words, entered by EX (SP),HL / RET so that
; the handler gets the caller's HL.
xdispatch:
	push	hl
	ld	hl,#xtable
	add	a,a
	add	a,l
	ld	l,a
	ld	a,h
	adc	a,#0
	ld	h,a
	ld	a,(hl)
	inc	hl
	ld	h,(hl)
	ld	l,a
	ex	(sp),hl
	ret

set_hook:
	ld	(hook),hl
	ret

idle:	ret

cmd_help:
	ld	hl,#help_text
	jp	print_hl_text
cmd_dump:
	ld	hl,(cursor)
	ld	b,#8
1$:	ld	a,(hl)
	call	print_hex
	inc	hl
	djnz	1$
	ret
cmd_beep:
	ld	a,#7
	jp	putc
cmd_reset:
	rst	0x00

; Prints the text after the CALL, ended by 0, and returns behind it.
print_inline:
	ex	(sp),hl
	call	print_hl_text
	inc	hl
	ex	(sp),hl
	ret

; Prints the text at HL up to 0; HL is left on the 0.
print_hl_text:
	ld	a,(hl)
	or	a
	ret	z
	call	putc
	inc	hl
	jr	print_hl_text

print_hex:
	push	af
	rrca
	rrca
	rrca
	rrca
	call	nibble
	pop	af
nibble:	and	#0x0F
	add	a,#0x90
	daa
	adc	a,#0x40
	daa
putc:	out	(port),a
	ret

int_timer:
	push	af
	ld	a,(ticks)
	add	a,#10
	ld	(ticks),a
	pop	af
	ei
	reti

int_serial:
	push	af
	in	a,(port+1)
	ld	(cursor),a
	pop	af
	ei
	reti

commands:
	.dw	cmd_help, cmd_dump, cmd_beep, cmd_reset

xtable:	.dw	x_show, x_clear

help_text:
	.ascii	"H HELP D DUMP B BEEP R RESET"
	.db	13,10,0

x_show:	ld	a,(hl)
	jp	print_hex
x_clear:
	ld	(hl),#0
	ret

	.org	0x0200
im2_table:
	.dw	int_timer, int_serial, int_timer, int_serial
