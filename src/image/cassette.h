#pragma once
struct Run;
// The first machine-code program of a cassette image, or the program behind
// an auto loader. 0 loaded, 1 after a reported failure.
int loadCmt(Run& run);
// The split: every program of the cassette image into a file of its own.
// 0 when all were written, 1 after a reported failure.
int splitCmtImage(Run& run);
// The cassette conversion: the image as one machine-code program; 0 written,
// 1 after a reported failure.
int writeCmt(Run& run);
