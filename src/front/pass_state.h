#pragma once
// Where the analysis passes stand between two passes: the front drives them
// pass after pass, and the final pass starts where they left off.
#include <cstdint>

struct PassState {
  bool collectLabels = false;  // the pass makes the automatic labels (else it seeks the code start)
  // Where the next pass starts; once the analysis is done, where the final
  // pass starts (behind a leading data block).
  std::uint32_t currentAddress = 0;
};
