#pragma once
struct Run;
// Raw binary: the bytes as they stand, at the address given with /adr.
int loadBinary(Run& run);
// Hexadecimal text: byte pairs, at the address given with /adr; a file whose
// first line begins with ":" is Intel HEX.
int loadHexText(Run& run);
// The /b conversion: the image bytes, nothing else.
int writeBinary(Run& run);
