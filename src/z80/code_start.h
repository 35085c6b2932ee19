#pragma once
// Where the code of an image starts, as the analysis passes find it: the
// lowest jump or call target, or the last address of the data area a
// target lies in (the code goes on behind the area).
#include <cstdint>

#include "image/memory_image.h"
#include "labels/data_areas.h"
#include "labels/reference_kind.h"

// One jump or call target moves the start of the code either down to the
// target (a minimum) or, for a target inside a data area, to that area's
// last address (a plain assignment, which may raise it). A run of such steps
// is again one of the two.
struct CodeStartEffect {
  bool assigns = false;
  std::uint32_t value = UINT32_MAX;  // the minimum, or the assigned address

  std::uint32_t applyTo(std::uint32_t codeStart) const {
    return assigns ? value : (codeStart < value ? codeStart : value);
  }
  // This effect followed by `later`.
  CodeStartEffect then(const CodeStartEffect& later) const {
    if (later.assigns) return later;
    return {assigns, value < later.value ? value : later.value};
  }
};

// What a reference of that kind to `target` does to the start of the code:
// nothing for data, nor for a target outside the loaded bytes of the image,
// nor for one in an area that runs past the image end.
CodeStartEffect codeStartEffectOf(const MemoryImage& image, const DataAreaList& areas, ReferenceKind kind,
                                  std::uint32_t target);
