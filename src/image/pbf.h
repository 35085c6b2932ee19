#pragma once
struct Run;
// PBF text: a header line with name and addresses, then numbered data lines
// with checksums. 0 when the image is loaded, 1 after a reported failure.
int loadPbf(Run& run);
// The /p conversion: the image as a PBF file; 0 written, 1 after a reported
// failure.
int writePbf(Run& run);
