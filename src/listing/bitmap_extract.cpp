#include "listing/bitmap_extract.h"

#include "common/run_context.h"

// Placeholder until the extraction lands: nothing is extracted.
int writeBitmapArea(Run&, std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }
