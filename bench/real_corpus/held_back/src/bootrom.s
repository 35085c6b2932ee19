; The boot ROM of a small terminal, as such ROMs were written: restarts as
; short services, mode 1 interrupts scanning a keyboard, a NMI that
; re-enters the command loop, BIOS entries at 0100H for loaded programs,
; messages ended by a byte with bit 7 set that a routine prints from behind
; its CALL, commands found in a table of letter and address, a service
; number dispatched through a table of words, and a keyboard map.
	.module bootrom
	.area	BOOT (ABS)

	kbd_port	= 0x10
	crt_port	= 0x20
	keybuf		= 0xE000
	keyhead		= 0xE010
	keytail		= 0xE011
	linebuf		= 0xE020
	stack_top	= 0xF000

	.org	0x0000
cold:	di
	ld	sp,#stack_top
	jp	init

	.org	0x0008
rst8:	jp	conout		; RST 08H: print A

	.org	0x0010
rst10:	jp	conin		; RST 10H: wait for a key into A

	.org	0x0018
rst18:	push	hl		; RST 18H: service number in C
	ld	hl,#services
	jp	service

	.org	0x0020
	.db	0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF
	.db	0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF
	.db	0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF

	.org	0x0038
irq:	push	af
	push	hl
	in	a,(kbd_port)
	or	a
	jr	z,irq_done
	ld	hl,#keymap
	add	a,l
	ld	l,a
	jr	nc,1$
	inc	h
1$:	ld	a,(hl)
	ld	hl,(keyhead)
	ld	h,#>keybuf
	ld	(hl),a
	inc	l
	ld	a,l
	and	#0x0F
	ld	(keyhead),a
irq_done:
	pop	hl
	pop	af
	ei
	reti

	.org	0x0066
nmi:	ld	sp,#stack_top
	ei
	jp	prompt

	.org	0x0100
bios:	jp	conout
	jp	conin
	jp	print_hl
	jp	getline
	jp	phex

init:	xor	a
	ld	(keyhead),a
	ld	(keytail),a
	im	1
	ei
	call	msg
	.ascii	"TERM-80 BOOT V2"
	.db	0x0D,0x8A
prompt:	call	msg
	.db	0x0D,0x0A,'>'+0x80
	call	getline
	ld	a,(linebuf)
	ld	hl,#commands
find:	ld	b,(hl)
	inc	b
	dec	b
	jr	z,unknown
	inc	hl
	cp	b
	jr	z,found
	inc	hl
	inc	hl
	jr	find
found:	ld	e,(hl)
	inc	hl
	ld	d,(hl)
	ex	de,hl
	ld	de,#prompt
	push	de
	jp	(hl)
unknown:
	call	msg
	.ascii	"WHAT"
	.db	'?'+0x80
	jr	prompt

; Prints the text behind the CALL, up to the byte with bit 7 set.
msg:	pop	hl
1$:	ld	a,(hl)
	and	#0x7F
	rst	0x08
	bit	7,(hl)
	inc	hl
	jr	z,1$
	jp	(hl)

; Prints the text at HL up to a zero byte.
print_hl:
	ld	a,(hl)
	or	a
	ret	z
	rst	0x08
	inc	hl
	jr	print_hl

conout:	push	af
1$:	in	a,(crt_port)
	rlca
	jr	c,1$
	pop	af
	out	(crt_port+1),a
	ret

conin:	push	hl
1$:	ld	a,(keytail)
	ld	hl,#keyhead
	cp	(hl)
	jr	z,1$
	ld	l,a
	ld	h,#>keybuf
	ld	a,(hl)
	push	af
	ld	a,l
	inc	a
	and	#0x0F
	ld	(keytail),a
	pop	af
	pop	hl
	ret

getline:
	ld	hl,#linebuf
	ld	b,#0
1$:	rst	0x10
	cp	#0x0D
	jr	z,2$
	rst	0x08
	ld	(hl),a
	inc	hl
	inc	b
	jr	1$
2$:	ld	(hl),#0
	ret

phex:	push	af
	rra
	rra
	rra
	rra
	call	2$
	pop	af
2$:	and	#0x0F
	cp	#10
	jr	c,3$
	add	a,#7
3$:	add	a,#'0'
	rst	0x08
	ret

; Service C (0..3) through the table at HL; HL was pushed by the restart.
service:
	ld	a,c
	add	a,a
	add	a,l
	ld	l,a
	jr	nc,1$
	inc	h
1$:	ld	a,(hl)
	inc	hl
	ld	h,(hl)
	ld	l,a
	ex	(sp),hl
	ret

cmd_dump:
	ld	hl,#0
	ld	c,#16
1$:	ld	a,(hl)
	call	phex
	inc	hl
	dec	c
	jr	nz,1$
	ret

cmd_sum:
	ld	hl,#0
	ld	bc,#0x0400
	xor	a
1$:	add	a,(hl)
	inc	hl
	dec	c
	jr	nz,1$
	djnz	1$
	jp	phex

cmd_ver:
	call	msg
	.ascii	"V2.1"
	.db	0x8D
	ret

cmd_beep:
	ld	a,#7
	rst	0x08
	ret

svc_status:
	ld	a,(keyhead)
	ld	hl,#keytail
	sub	(hl)
	and	#0x0F
	ret

svc_reset:
	rst	0x00

svc_version:
	ld	a,#0x21
	ret

svc_clear:
	xor	a
	ld	(keyhead),a
	ld	(keytail),a
	ret

commands:
	.db	'D'
	.dw	cmd_dump
	.db	'S'
	.dw	cmd_sum
	.db	'V'
	.dw	cmd_ver
	.db	'B'
	.dw	cmd_beep
	.db	0

services:
	.dw	svc_status, svc_reset, svc_version, svc_clear

keymap:
	.db	0x00,0x1B,'1','2','3','4','5','6','7','8','9','0','-','=',0x08,0x09
	.db	'Q','W','E','R','T','Y','U','I','O','P','[',']',0x0D,0x00,'A','S'
	.db	'D','F','G','H','J','K','L',';',0x27,'`',0x00,0x5C,'Z','X','C','V'
	.db	'B','N','M',',','.','/',0x00,'*',0x00,' ',0x00,0x00,0x00,0x00,0x00,0x00
