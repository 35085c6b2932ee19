/* Names a count, a string area and an error routine for the disassembly. */
LEN     EQU 5           ; bytes to copy
MSG     SAS 800EH,8012H ; the greeting
ERROR   EQU 8019H       ; reports the code behind its call
INLINE  ERROR,1
OPERAND 8003H,LEN
