#pragma once
struct Run;
// PJ HEX dump: address, data bytes and a checksum per line (a file whose first
// line begins with ":" is Intel HEX). 0 loaded, 1 after a reported failure.
int loadPjHex(Run& run);
// The /pj conversion: the image as a PJ HEX dump; 0 written, 1 after a
// reported failure.
int writePjHex(Run& run);
