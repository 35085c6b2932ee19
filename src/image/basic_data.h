#pragma once
struct Run;
// BASIC DATA statements of hexadecimal bytes, optionally led by an address
// line (DATA &Hstart,&Hend,&Hexec).
// 0 loaded, 1 after a reported failure.
int loadBasicData(Run& run);
// The /bas conversion: an address line and the image as DATA statements;
// 0 written, 1 after a reported failure.
int writeBasicData(Run& run);
