/*
 * Keeps an owner index beside the list of data areas so the first area holding an address is found
 * without walking the list. Each new area claims only addresses that no earlier area covers:
 * covered_ holds the merged union, and the gaps it leaves are written to a flat table below 10000H
 * or to a map of pieces above it. ownerOf reads those, and addDataArea refuses an area whose start
 * is already owned.
 */
#include "labels/data_areas.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "common/status_code.h"

namespace {
constexpr std::uint64_t FLAT_SPACE = 0x10000;
}  // namespace

long DataAreaList::ownerOf(std::uint32_t address) const {
  // Below 10000H this is one array read; an empty table means no area has reached that space yet.
  if (address < FLAT_SPACE) return ownerInSpace_.empty() ? -1 : ownerInSpace_[address];
  // The piece starting at or before the address is found, and its exclusive end decides whether
  // the address is inside.
  auto it = owners_.upper_bound(address);
  if (it == owners_.begin()) return -1;
  --it;
  if (address >= it->second.end) return -1;
  return static_cast<long>(it->second.owner);
}

void DataAreaList::own(std::uint64_t start, std::uint64_t end, std::size_t owner) {
  if (start < FLAT_SPACE) {
    // The table is allocated whole, with every slot -1, when the first area reaches below 10000H.
    if (ownerInSpace_.empty()) ownerInSpace_.assign(FLAT_SPACE, -1);
    const std::uint64_t flatEnd = std::min(end, FLAT_SPACE);
    std::fill(ownerInSpace_.begin() + static_cast<std::ptrdiff_t>(start),
              ownerInSpace_.begin() + static_cast<std::ptrdiff_t>(flatEnd), static_cast<std::int32_t>(owner));
    start = flatEnd;
  }
  if (start < end) owners_.emplace(start, Piece{end, owner});
}

void DataAreaList::append(const DataArea& area) {
  const std::size_t owner = entries.size();
  entries.push_back(area);
  const std::uint64_t end = std::uint64_t{area.start} + area.length;
  // A zero-length area is still listed but owns no address.
  if (end == area.start) return;
  // Earlier areas keep what they cover; the new one only fills the gaps.
  std::uint64_t mergedStart = area.start;
  std::uint64_t mergedEnd = end;
  std::uint64_t cur = area.start;
  auto it = covered_.upper_bound(cur);
  // Steps back to an interval that holds or just touches the start, so adjacent intervals merge
  // too.
  if (it != covered_.begin() && std::prev(it)->second >= cur) --it;
  // With [10,20) covered and a new area from 5 of length 20: own(5,10), cur becomes 20, and after
  // the loop own(20,25), leaving the single interval [5,25).
  while (it != covered_.end() && it->first <= end) {
    if (it->first > cur) own(cur, it->first, owner);
    cur = std::max(cur, it->second);
    mergedStart = std::min(mergedStart, it->first);
    mergedEnd = std::max(mergedEnd, it->second);
    it = covered_.erase(it);
  }
  if (cur < end) own(cur, end, owner);
  covered_.emplace(mergedStart, mergedEnd);
}

int addDataArea(DataAreaList& areas, DataAreaKind kind, std::uint32_t start, std::uint32_t length,
                std::uint32_t elementSize) {
  if (areas.ownerOf(start) >= 0) return STATUS_SA_ALREADY_DEFINED;
  try {
    areas.append(DataArea{kind, start, length, elementSize});
  } catch (const std::bad_alloc&) {
    return STATUS_NO_MEMORY_FOR_AREA;
  }
  return STATUS_OK;
}

const DataArea* findDataArea(const DataAreaList& areas, std::uint32_t address) {
  const long owner = areas.ownerOf(address);
  return owner < 0 ? nullptr : &areas.entries[static_cast<std::size_t>(owner)];
}
