/* Names the 32-byte buffer and attaches comment lines to addresses in clear.bin. */
; clear.bin, annotated
BLOCK   8000H           ; Clears the 32 bytes of BUF.
BLOCK   8000H           ; Out: HL = BUF+32, B = 0.
COMMENT 8005H           ; one byte
COMMENT 8008H           ; 32 times
BUF:    SAF 8010H,802FH ; the buffer
