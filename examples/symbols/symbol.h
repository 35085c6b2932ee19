/* Symbols for prog.bin: fixed addresses, a 24-byte area of 8-byte records, string and word areas,
   and PUTS chosen by MODEL through #IF. */
; symbols of prog.bin
MODEL   EQU 2               ; 1 or 2
BDOS    EQU 0005H           ; system call
ENTRY:  EQU 8000H           ; program entry
TBL:    SA  8010H,8027H,8   ; 3 records of 8 bytes
MSG     SAS 8028H,802DH     ; greeting
WTAB    SAW 802EH,8031H     ; handlers
#IF MODEL=1
PUTS    EQU 800BH           ; print (model 1)
#ELSE
PUTS    EQU 800CH           ; print (model 2)
#ENDIF
