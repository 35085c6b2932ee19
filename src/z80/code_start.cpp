/*
 * Turns one jump or call target into its effect on the code start: a minimum at the target, or an
 * assignment to its data area's last byte.
 */
#include "z80/code_start.h"

CodeStartEffect codeStartEffectOf(const MemoryImage& image, const DataAreaList& areas, ReferenceKind kind,
                                  std::uint32_t target) {
  if (kind == DATA_REFERENCE || !image.isLoaded(target)) return {};
  if (const DataArea* area = findDataArea(areas, target)) {
    // Computed in 64 bits so start plus length cannot wrap; an area at 8000H of length 10H gives
    // 800FH.
    const std::uint64_t last = std::uint64_t{area->start} + area->length - 1;
    if (last > image.end) return {};
    return {true, static_cast<std::uint32_t>(last)};
  }
  return {false, target};
}
