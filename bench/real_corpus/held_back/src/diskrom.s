; The ROM of a disk interface, written by hand as such ROMs were: a
; cartridge header in the second page that names an INIT routine and a
; handler for extended statements, a jump vector of disk services for other
; programs, messages printed by a routine that reads them from behind its
; CALL, statement names looked up in a table of names and routine
; addresses entered by PUSH / RET, an error code turned into a message
; through a table of JR rows entered by JP (HL), a motor time-out routine
; kept in a RAM variable and called through it, a routine passed to a loop
; over the drives, mode 2 interrupts through a vector table, and tables of
; sector sizes and step rates between the routines.
	.module diskrom
	.area	DISK (ABS)

	fdc_cmd		= 0xD0
	fdc_track	= 0xD1
	fdc_sector	= 0xD2
	fdc_data	= 0xD3
	fdc_drive	= 0xD4
	con_port	= 0x98
	drive		= 0xF100
	errcode		= 0xF101
	timeout_fn	= 0xF102
	each_fn		= 0xF104
	ticks		= 0xF106
	dma		= 0xF108
	drives		= 2

	.org	0x8000
header:	.ascii	"AB"
	.dw	init, statement, 0, 0
	.db	0, 0, 0, 0, 0, 0

; Disk services for programs, three bytes apart.
	jp	dsk_read
	jp	dsk_write
	jp	dsk_status
	jp	dsk_select

init:	ld	hl,#motor_off
	ld	(timeout_fn),hl
	xor	a
	ld	(drive),a
	ld	(errcode),a
	ld	a,#>vectors
	ld	i,a
	im	2
	call	print_inline
	.asciz	"DISK BASIC 1.1"
	ld	hl,#reset_drive
	call	for_each_drive
	call	print_inline
	.asciz	" drives ready"
	ret

; Writes the zero-ended text behind the call and returns behind it.
print_inline:
	pop	hl
1$:	ld	a,(hl)
	inc	hl
	or	a
	jr	z,2$
	out	(con_port),a
	jr	1$
2$:	jp	(hl)

; Calls the routine in HL once for each drive, the drive number in A.
for_each_drive:
	ld	(each_fn),hl
	xor	a
1$:	push	af
	call	call_each
	pop	af
	inc	a
	cp	#drives
	jr	c,1$
	ret
call_each:
	ld	hl,(each_fn)
	jp	(hl)

reset_drive:
	out	(fdc_drive),a
	ld	a,#0x03
	out	(fdc_cmd),a
	ret

; Extended statement: HL points at the name, ended by a zero. The name is
; looked up in the command table; the carry set tells the caller that the
; name is not ours.
statement:
	ex	de,hl
	ld	hl,#commands
1$:	ld	a,(hl)
	or	a
	scf
	ret	z
	push	de
	call	same_name
	pop	de
	jr	z,3$
2$:	ld	a,(hl)
	inc	hl
	bit	7,a
	jr	z,2$
	inc	hl
	inc	hl
	jr	1$
3$:	ld	e,(hl)
	inc	hl
	ld	d,(hl)
	push	de
	ret

; Compares the name at DE with the table entry at HL (its last letter has
; bit 7 set); Z when they match, with HL behind the entry's name.
same_name:
	ld	a,(de)
	ld	b,(hl)
	res	7,b
	cp	b
	ret	nz
	bit	7,(hl)
	inc	hl
	inc	de
	jr	z,same_name
	ld	a,(de)
	or	a
	ret

commands:
	.ascii	"FORMA"
	.db	'T'+0x80
	.dw	cmd_format
	.ascii	"DIR"
	.db	'S'+0x80
	.dw	cmd_dirs
	.ascii	"DRIV"
	.db	'E'+0x80
	.dw	cmd_drive
	.db	0

cmd_format:
	ld	a,(drive)
	call	dsk_select
	ld	b,#40
1$:	ld	a,b
	dec	a
	out	(fdc_track),a
	ld	a,#0xF0
	out	(fdc_cmd),a
	call	wait_ready
	ret	c
	djnz	1$
	or	a
	ret

cmd_dirs:
	ld	hl,#show_drive
	call	for_each_drive
	or	a
	ret

show_drive:
	add	a,#'A'
	out	(con_port),a
	ld	a,#':'
	out	(con_port),a
	ret

cmd_drive:
	ld	a,(de)
	sub	#'A'
	cp	#drives
	ccf
	ret	c
	ld	(drive),a
	ret

sector_sizes:
	.db	0x80, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x04
step_rates:
	.db	6, 12, 20, 30

dsk_select:
	ld	(drive),a
	out	(fdc_drive),a
	ld	hl,#motor_off
	ld	(timeout_fn),hl
	ld	a,#200
	ld	(ticks),a
	ret

; Reads sector A of the current track to (dma).
dsk_read:
	out	(fdc_sector),a
	ld	a,#0x80
	out	(fdc_cmd),a
	ld	hl,(dma)
	ld	b,#0
1$:	in	a,(fdc_data)
	ld	(hl),a
	inc	hl
	djnz	1$
	jr	finish

dsk_write:
	out	(fdc_sector),a
	ld	a,#0xA0
	out	(fdc_cmd),a
	ld	hl,(dma)
	ld	b,#0
1$:	ld	a,(hl)
	out	(fdc_data),a
	inc	hl
	djnz	1$
finish:	call	wait_ready
	ld	(errcode),a
	ret

dsk_status:
	ld	a,(errcode)
	or	a
	ret	z
	call	report
	scf
	ret

wait_ready:
	in	a,(fdc_cmd)
	rrca
	jr	c,wait_ready
	rlca
	and	#0x1C
	ret	z
	scf
	ret

; Prints the message of the error code in A (4, 8, 12 or 16) through a row
; of JR rows, two bytes each.
report:	rrca
	and	#0x0E
	ld	e,a
	ld	d,#0
	ld	hl,#report_rows
	add	hl,de
	jp	(hl)
report_rows:
	jr	err_none
	jr	err_lost
	jr	err_crc
	jr	err_seek
	jr	err_protect
err_none:
	ret
err_lost:
	call	print_inline
	.asciz	"Data lost"
	ret
err_crc:
	call	print_inline
	.asciz	"CRC error"
	ret
err_seek:
	call	print_inline
	.asciz	"Seek error"
	ret
err_protect:
	call	print_inline
	.asciz	"Write protected"
	ret

; Mode 2 interrupts: the timer counts the motor down and calls the routine
; kept in timeout_fn when it runs out.
timer_isr:
	push	af
	push	hl
	ld	a,(ticks)
	or	a
	jr	z,1$
	dec	a
	ld	(ticks),a
	call	z,time_out
1$:	pop	hl
	pop	af
	ei
	reti

time_out:
	ld	hl,(timeout_fn)
	jp	(hl)

motor_off:
	xor	a
	out	(fdc_drive),a
	ret

fdc_isr:
	push	af
	in	a,(fdc_cmd)
	ld	(errcode),a
	pop	af
	ei
	reti

	.org	0x8300
vectors:
	.dw	timer_isr, fdc_isr, timer_isr, fdc_isr

	.org	0x8380
	.ascii	"DISK ROM (C) 1985 TORV SYSTEMS"
	.db	0
