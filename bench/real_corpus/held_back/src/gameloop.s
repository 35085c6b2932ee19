; The core of a cartridge game, written by hand: a header the machine
; reads (an ID and the start address), the frame interrupt through a hook
; in RAM that the game points at each scene's handler, scenes dispatched
; through a table of words read by an index, sprite data and a level map
; between the routines, and a sound routine driven by a byte table.
	.module gameloop
	.area	CART (ABS)

	vdp_data	= 0x98
	vdp_ctrl	= 0x99
	psg_addr	= 0xA0
	psg_data	= 0xA1
	hook_frame	= 0xFD9A
	scene		= 0xE000
	timer		= 0xE001
	player_x	= 0xE002
	player_y	= 0xE003
	sound_ptr	= 0xE004

	.org	0x4000
header:	.ascii	"AB"
	.dw	start
	.dw	0, 0, 0, 0, 0, 0

start:	di
	ld	sp,#0xF380
	ld	a,#0xC3
	ld	(hook_frame),a
	ld	hl,#frame
	ld	(hook_frame+1),hl
	xor	a
	ld	(scene),a
	ld	(timer),a
	ld	hl,#0x6060
	ld	(player_x),hl
	call	load_sprites
	ei
main:	halt
	ld	a,(scene)
	add	a,a
	ld	e,a
	ld	d,#0
	ld	hl,#scenes
	add	hl,de
	ld	a,(hl)
	inc	hl
	ld	h,(hl)
	ld	l,a
	call	jump_hl
	jr	main

jump_hl:
	jp	(hl)

scenes:	.dw	scene_title, scene_play, scene_over

sprite_data:
	.db	0x18,0x3C,0x7E,0xDB,0xFF,0x24,0x5A,0xA5
	.db	0x00,0x66,0xFF,0xFF,0x7E,0x3C,0x18,0x00

frame:	push	af
	push	hl
	ld	a,(timer)
	inc	a
	ld	(timer),a
	call	sound_tick
	pop	hl
	pop	af
	ret

scene_title:
	ld	a,(timer)
	and	#0x3F
	ret	nz
	ld	a,#1
	ld	(scene),a
	ld	hl,#tune_start
	ld	(sound_ptr),hl
	ret

scene_play:
	in	a,(0xAA)
	ld	hl,(player_x)
	bit	0,a
	jr	nz,1$
	dec	l
1$:	bit	1,a
	jr	nz,2$
	inc	l
2$:	ld	(player_x),hl
	call	check_map
	ret	nc
	ld	a,#2
	ld	(scene),a
	ret

scene_over:
	ld	a,(timer)
	or	a
	ret	nz
	xor	a
	ld	(scene),a
	ret

check_map:
	ld	a,(player_x)
	rrca
	rrca
	rrca
	and	#0x1F
	ld	e,a
	ld	d,#0
	ld	hl,#level_map
	add	hl,de
	ld	a,(hl)
	cp	#0x80
	ccf
	ret

load_sprites:
	ld	a,#0x00
	out	(vdp_ctrl),a
	ld	a,#0x78
	out	(vdp_ctrl),a
	ld	hl,#sprite_data
	ld	b,#16
1$:	ld	a,(hl)
	out	(vdp_data),a
	inc	hl
	djnz	1$
	ret

level_map:
	.db	0,0,0,1,1,0,0,0x80,0,0,2,2,0,0,0,0
	.db	0,0x80,0,0,0,3,3,0,0,0,0,0x80,0,0,0,0

sound_tick:
	ld	hl,(sound_ptr)
	ld	a,h
	or	l
	ret	z
	ld	a,(hl)
	or	a
	jr	z,1$
	push	af
	xor	a
	out	(psg_addr),a
	pop	af
	out	(psg_data),a
	inc	hl
	ld	(sound_ptr),hl
	ret
1$:	ld	hl,#0
	ld	(sound_ptr),hl
	ret

tune_start:
	.db	0x40,0x48,0x50,0x40,0x60,0x50,0x48,0x40,0

	.org	0x4200
	.ascii	"GAME CART (C) 1986"
	.db	0
