#pragma once
struct Run;
// Reads "symbol.h" when it exists: 1 when there is none or it was read to its
// end, otherwise the code of the error that stopped it (already reported).
int readSymbolFile(Run& run);
