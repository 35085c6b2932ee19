#pragma once
struct Run;
// Intel HEX records from the start of the open input file, placed at the
// addresses they carry. 0 loaded, 1 after a reported failure.
int loadIntelHex(Run& run);
// The /hex conversion: the image as Intel HEX records; 0 written, 1 after a
// reported failure.
int writeIntelHex(Run& run);
