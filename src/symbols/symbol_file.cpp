#include "symbols/symbol_file.h"

#include "common/run_context.h"

// Placeholder until the symbol file reader lands: behaves as if there is none.
int readSymbolFile(Run&) { return 1; }
