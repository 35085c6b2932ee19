/* Names a print routine's address and a string area of the image. */
PUTCHR EQU 0BE62H ; print the character in A
MSG: SAS 700CH,7011H
