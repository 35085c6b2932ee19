/*
 * Keeps the program's labels in one growing vector and answers by address and by name without
 * scanning it. By address, the first entry and a count of entries stand in blocks allocated as
 * labels reach them, and in maps above ADDRESS_SPACE. By name, a map lists the entries, except one
 * whose automatic name spells its own address and which is first there; that one is found by
 * parsing the name. sharedNames_ counts names held by more than one entry. The free functions
 * create automatic and symbol-file labels, rename called LBL targets, and turn operand addresses
 * into names, area-relative text or hex.
 */
#include "labels/label_table.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>

#include "common/address_space.h"
#include "common/comment_width.h"
#include "common/status_code.h"
#include "common/text_format.h"

namespace {
// The longest label name kept: symbol and named labels are cut to it, and validateLabelName
// rejects longer ones.
constexpr std::size_t NAME_WIDTH = 16;
// labelRelativeText cuts its whole result to this width.
constexpr std::size_t RELATIVE_TEXT_WIDTH = 30;
constexpr std::string_view NAME_ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@_";

// Labels whose names start with DAT are passed over when picking the label that an operand in a
// data area is written relative to.
bool isDataName(const std::string& name) { return name.rfind("DAT", 0) == 0; }

// LBL serves for jump targets and every other kind, MDL for call targets and DAT for data
// references, each followed by at least four upper-case hex digits, such as MDL8009.
std::string autoName(ReferenceKind kind, std::uint32_t address) {
  switch (kind) {
    case CALL_TARGET: return format("MDL%04X", address);
    case DATA_REFERENCE: return format("DAT%04X", address);
    default: return format("LBL%04X", address);
  }
}
}  // namespace

namespace {
// An address above FFFFH gives more than four digits, so its automatic name is not taken as
// automatic here and goes through the name map.
constexpr std::size_t AUTO_NAME_LENGTH = 7;
// Room for the labels of a full 64 KB image of code, taken at the first
// label: the memory system hands out the pages only as labels reach them,
// so a small run pays nothing and a large one copies no entries to grow.
constexpr std::size_t RESERVED_ENTRIES = 1 << 14;

// The address an automatic name (LBL, MDL or DAT and four digits) is made
// from, or -1 for any other name.
long autoNameAddress(const std::string& name) {
  // Only exact upper-case hex digits count: LBL80a9 and LBL8009_1 both give -1.
  if (name.size() != AUTO_NAME_LENGTH) return -1;
  const std::string_view prefix(name.data(), 3);
  if (prefix != "LBL" && prefix != "MDL" && prefix != "DAT") return -1;
  long address = 0;
  for (std::size_t i = 3; i < AUTO_NAME_LENGTH; ++i) {
    const char c = name[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return -1;
    address = address * 16 + digit;
  }
  return address;
}
}  // namespace

// The lazily built base index and its cache are reset as well, so the next firstBaseIn rebuilds
// them.
void LabelTable::clear() {
  entries.clear();
  labelCount = 0;
  space_.clear();
  firstAbove_.clear();
  countAbove_.clear();
  byName_.clear();
  sharedNames_ = 0;
  basesBuilt_ = false;
  firstBaseByAddress_.clear();
  baseOfArea_.clear();
}

// Such an entry stays out of the name map because firstAt finds it from the name alone. LBL8009 as
// the first entry at 8009H qualifies; a second LBL8009, whether at 8009H or at another address, is
// listed.
bool LabelTable::foundByAddress(std::size_t index) const {
  const Label& label = entries[index];
  return autoNameAddress(label.name) == static_cast<long>(label.address) &&
         firstAt(label.address) == static_cast<long>(index);
}

long LabelTable::firstListed(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : static_cast<long>(it->second.first);
}

// A name that is not automatic costs no look-up; otherwise the first entry at the parsed address
// counts only if it carries the name.
long LabelTable::firstByAddressNamed(const std::string& name) const {
  const long address = autoNameAddress(name);
  if (address < 0) return -1;
  const long index = firstAt(static_cast<std::uint32_t>(address));
  return index >= 0 && entries[static_cast<std::size_t>(index)].name == name ? index : -1;
}

// At most one holder is found by address. append and rename compare this count with 1 and 2 to
// keep sharedNames_ in step.
std::size_t LabelTable::holders(const std::string& name) const {
  auto it = byName_.find(name);
  const std::size_t listed = it == byName_.end() ? 0 : 1 + it->second.more.size();
  return listed + (firstByAddressNamed(name) >= 0 ? 1 : 0);
}

// first always holds the lowest index and more holds the rest, sorted: with first 5, listing 3
// makes first 3 and inserts 5 into more.
void LabelTable::list(std::size_t index, const std::string& name) {
  auto [named, fresh] = byName_.try_emplace(name, SameName{index, {}});
  if (fresh) return;
  SameName& same = named->second;
  std::size_t moved = index;
  if (index < same.first) std::swap(moved, same.first);
  same.more.insert(std::lower_bound(same.more.begin(), same.more.end(), moved), moved);
}

// When the first holder leaves, the lowest of more takes its place; the name leaves the map with
// its last holder.
void LabelTable::unlist(std::size_t index, const std::string& name) {
  auto old = byName_.find(name);
  if (old == byName_.end()) return;
  SameName& same = old->second;
  std::vector<std::size_t>& more = same.more;
  if (same.first == index) {
    if (more.empty()) {
      byName_.erase(old);
      return;
    }
    same.first = more.front();
    more.erase(more.begin());
  } else {
    more.erase(std::remove(more.begin(), more.end(), index), more.end());
  }
}

void LabelTable::append(Label label) {
  const std::size_t index = entries.size();
  // Counted before the push: a name with one holder gains a second and becomes shared, while a
  // name with two or more holders already was.
  if (holders(label.name) == 1) ++sharedNames_;
  if (entries.capacity() == 0) entries.reserve(RESERVED_ENTRIES);
  entries.push_back(std::move(label));
  const Label& added = entries.back();
  // Entries named MODEL can still be first at their address but add nothing to its count, so
  // countAt and the same-value status of addSymbolLabel ignore them.
  const bool counted = added.name != "MODEL";
  if (added.address < ADDRESS_SPACE) {
    // The block table is sized at the first label below ADDRESS_SPACE; each block is created when
    // a label first falls in it, with no entry and a zero count in every slot.
    if (space_.empty()) space_.resize(ADDRESS_SPACE >> BLOCK_BITS);
    std::unique_ptr<SpaceBlock>& block = space_[added.address >> BLOCK_BITS];
    if (!block) {
      block = std::make_unique<SpaceBlock>();
      std::fill(std::begin(block->first), std::end(block->first), -1);
      std::fill(std::begin(block->count), std::end(block->count), 0);
    }
    const std::uint32_t slot = added.address & ((1u << BLOCK_BITS) - 1);
    // Only the earliest entry at an address becomes its first; later ones there are reached
    // through the name map.
    if (block->first[slot] < 0) block->first[slot] = static_cast<std::int32_t>(index);
    // The count stops at 255 rather than wrapping.
    if (counted && block->count[slot] < UINT8_MAX) ++block->count[slot];
  } else {
    // Above the space, try_emplace likewise keeps the first index, and the count has no cap.
    firstAbove_.try_emplace(added.address, index);
    if (counted) ++countAbove_[added.address];
  }
  // This runs after the address index is updated, since foundByAddress asks firstAt whether this
  // entry is first at its address.
  if (!foundByAddress(index)) list(index, added.name);
  // Once firstBaseIn has built its index, new non-DAT entries join it; try_emplace keeps an
  // earlier entry at the same address.
  if (basesBuilt_ && !isDataName(added.name)) firstBaseByAddress_.try_emplace(added.address, index);
}

void LabelTable::rename(std::size_t index, const std::string& name) {
  Label& label = entries[index];
  if (label.name == name) return;
  // The entry leaves its old name: two holders drop to one, so that name stops being shared.
  if (holders(label.name) == 2) --sharedNames_;
  // Unlisting is decided while the entry still carries its old name, because whether it was listed
  // depends on that name.
  if (!foundByAddress(index)) unlist(index, label.name);
  // Counted while the entry still has its old name, so without it.
  if (holders(name) == 1) ++sharedNames_;
  label.name = name;
  // The address index needs no change, since the address stays the same.
  if (!foundByAddress(index)) list(index, name);
}

long LabelTable::firstAt(std::uint32_t address) const {
  if (address < ADDRESS_SPACE) {
    if (space_.empty() || !space_[address >> BLOCK_BITS]) return -1;
    return space_[address >> BLOCK_BITS]->first[address & ((1u << BLOCK_BITS) - 1)];
  }
  auto it = firstAbove_.find(address);
  return it == firstAbove_.end() ? -1 : static_cast<long>(it->second);
}

// Tries the name, then name_1, name_2 and so on: with MDL8009 and MDL8009_1 taken, it gives
// MDL8009_2.
std::string LabelTable::freeName(const std::string& name) const {
  if (firstNamed(name) < 0) return name;
  for (std::uint32_t n = 1;; ++n) {
    std::string candidate = name + "_" + std::to_string(n);
    if (firstNamed(candidate) < 0) return candidate;
  }
}

// The earliest holder may be either the listed one or the one found by address, so the lower index
// of the two wins.
long LabelTable::firstNamed(const std::string& name) const {
  const long listed = firstListed(name);
  const long byAddress = firstByAddressNamed(name);
  if (listed < 0) return byAddress;
  if (byAddress < 0) return listed;
  return std::min(listed, byAddress);
}

// When namesUnique() holds, the first entry at the likely address is taken if it has the name,
// which skips the name map; a miss falls back to the full look-up.
long LabelTable::firstNamedAt(const std::string& name, std::uint32_t address) const {
  if (namesUnique()) {
    const long first = firstAt(address);
    if (first >= 0 && entries[static_cast<std::size_t>(first)].name == name) return first;
  }
  return firstNamed(name);
}

std::uint32_t LabelTable::countAt(std::uint32_t address) const {
  if (address < ADDRESS_SPACE) {
    if (space_.empty() || !space_[address >> BLOCK_BITS]) return 0;
    return space_[address >> BLOCK_BITS]->count[address & ((1u << BLOCK_BITS) - 1)];
  }
  auto it = countAbove_.find(address);
  return it == countAbove_.end() ? 0 : it->second;
}

// Gives the earliest-added entry not named DAT at any address in [start, start+length), or -1.
long LabelTable::firstBaseIn(std::uint32_t start, std::uint32_t length) {
  const auto key = std::make_pair(start, length);
  // A found index is cached per start and length, because entries appended later get higher
  // indices and so cannot become the answer. A miss is not cached, since a later label may fall in
  // the area.
  if (auto cached = baseOfArea_.find(key); cached != baseOfArea_.end()) {
    return static_cast<long>(cached->second);
  }
  // Built on first use by walking the entries in index order, so each address keeps its lowest
  // non-DAT index.
  if (!basesBuilt_) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!isDataName(entries[i].name)) firstBaseByAddress_.try_emplace(entries[i].address, i);
    }
    basesBuilt_ = true;
  }
  const std::uint64_t end = std::uint64_t{start} + length;
  long best = -1;
  // The map is ordered by address, not by index, so every address in the range is visited to find
  // the lowest index.
  for (auto it = firstBaseByAddress_.lower_bound(start);
       it != firstBaseByAddress_.end() && it->first < end; ++it) {
    if (best < 0 || static_cast<long>(it->second) < best) best = static_cast<long>(it->second);
  }
  if (best >= 0) baseOfArea_.emplace(key, static_cast<std::size_t>(best));
  return best;
}

bool addAutoLabel(const Naming& naming, ReferenceKind kind, std::uint32_t address) {
  LabelTable& labels = naming.labels;
  // imageEnd is inclusive, and a target outside the image gets no label in any mode.
  if (address < naming.imageStart || address > naming.imageEnd) return false;
  // A target between loaded blocks is as much outside the image as one
  // beyond its ends.
  const std::vector<std::uint8_t>* loaded = naming.loaded;
  // loaded is read with one entry per address from imageStart; a zero entry is treated like a
  // target outside the image.
  if (loaded && !loaded->empty() && (*loaded)[address - naming.imageStart] == 0) return false;

  // In any other mode nothing is added or renamed.
  if (naming.mode != NAMING_COLLECT) return false;

  // An address that already has a label gets no second one; only an LBL name is changed to MDL,
  // once the address turns out to be called.
  const long existing = labels.firstAt(address);
  if (existing >= 0) {
    const std::string& name = labels.entries[static_cast<std::size_t>(existing)].name;
    if (kind == CALL_TARGET && name.rfind("LBL", 0) == 0) {
      // Renamed from the name it wanted: LBL8009_1 (LBL8009 being taken)
      // becomes MDL8009 when that is free.
      Label& called = labels.entries[static_cast<std::size_t>(existing)];
      const std::string& base = called.wantedName.empty() ? name : called.wantedName;
      const std::string wanted = "MDL" + base.substr(3);
      std::string renamed = labels.freeName(wanted);
      // wantedName keeps MDL8009 when only a suffixed name such as MDL8009_1 was free, and is
      // emptied once the wanted name is got.
      called.wantedName = renamed != wanted ? wanted : std::string();
      labels.rename(static_cast<std::size_t>(existing), renamed);
    }
    // Returns false even after a rename, because true means a new label was added.
    return false;
  }

  try {
    Label label;
    label.address = address;
    // A symbol-file label may already carry the automatic name for another
    // address; two labels of one name would make source that assembles to
    // other bytes.
    const std::string wanted = autoName(kind, address);
    label.name = labels.freeName(wanted);
    // Keeping the wanted name lets a later rename to MDL start from its digits rather than from
    // the suffixed name.
    if (label.name != wanted) label.wantedName = wanted;
    labels.append(std::move(label));
  } catch (const std::bad_alloc&) {
    // A listing with most of its labels missing would pass for a sound one:
    // the warning is given and the run fails (the allocation failure ends it).
    if (!labels.warnedNoMoreLabels) {
      say(naming.console, "Warning: No more labels can be added.\n");
      labels.warnedNoMoreLabels = true;
    }
    throw;
  }
  // labelCount is raised only here and in addSymbolLabel; addNamedLabel leaves it unchanged.
  ++labels.labelCount;
  return true;
}

int addSymbolLabel(LabelTable& labels, const std::string& symbolName, const std::string& comment,
                   std::uint32_t value) {
  // The duplicate test uses the name as cut to NAME_WIDTH, the form that is stored.
  std::string name = cutText(symbolName, NAME_WIDTH);
  if (labels.firstNamed(name) >= 0) return STATUS_LABEL_ALREADY_DEFINED;
  try {
    Label label;
    label.address = value;
    label.name = std::move(name);
    label.comment = cutText(comment, COMMENT_WIDTH);
    labels.append(std::move(label));
  } catch (const std::bad_alloc&) {
    return STATUS_COULD_NOT_DEFINE_LABEL;
  }
  ++labels.labelCount;
  // The label is stored either way; a count of two or more at the value gives
  // STATUS_SAME_VALUE_LABELS instead of STATUS_OK.
  return labels.countAt(value) >= 2 ? STATUS_SAME_VALUE_LABELS : STATUS_OK;
}

// Returns false for a name already held or for lack of memory, and adds no comment.
bool addNamedLabel(LabelTable& labels, const std::string& name, std::uint32_t value) {
  std::string cut = cutText(name, NAME_WIDTH);
  if (labels.firstNamed(cut) >= 0) return false;
  try {
    Label label;
    label.address = value;
    label.name = std::move(cut);
    labels.append(std::move(label));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The returned pointer points into entries, so it lasts only until entries grows.
const Label* useLabelAt(LabelTable& labels, std::uint32_t address) {
  const long index = labels.firstAt(address);
  if (index < 0) return nullptr;
  Label& label = labels.entries[static_cast<std::size_t>(index)];
  label.used = 1;
  return &label;
}

const Label* labelNamed(const LabelTable& labels, const std::string& name) {
  const long index = labels.firstNamed(name);
  return index < 0 ? nullptr : &labels.entries[static_cast<std::size_t>(index)];
}

// When names repeat, every holder shows the comment of the earliest entry of its name.
const std::string& commentOfName(const LabelTable& labels, const Label& label) {
  if (labels.namesUnique()) return label.comment;
  return labelNamed(labels, label.name)->comment;
}

// Reports the first rule broken: empty or longer than NAME_WIDTH, then a leading digit, then any
// character outside letters, digits, @ and _.
int validateLabelName(const std::string& name) {
  if (name.empty() || name.size() > NAME_WIDTH) return STATUS_OPERAND_TOO_LONG;
  if (name[0] >= '0' && name[0] <= '9') return STATUS_LABEL_TYPE_MISMATCH;
  for (char c : name) {
    if (NAME_ALPHABET.find(c) == std::string_view::npos) return STATUS_LABEL_TYPE_MISMATCH;
  }
  return STATUS_OK;
}

namespace {
// The first label not named DAT... in the data area holding the address,
// marked used, and that area; nullptr when there is none.
Label* useDataAreaLabel(LabelTable& labels, const DataAreaList& areas, std::uint32_t address,
                        const DataArea*& area) {
  // Only the first area holding the address counts, and within it the earliest non-DAT label
  // anywhere in the area, not the one nearest the address.
  area = findDataArea(areas, address);
  if (!area) return nullptr;
  const long index = labels.firstBaseIn(area->start, area->length);
  if (index < 0) return nullptr;
  Label& base = labels.entries[static_cast<std::size_t>(index)];
  base.used = 1;
  return &base;
}
}  // namespace

std::optional<AreaBase> findDataAreaLabel(LabelTable& labels, const DataAreaList& areas, std::uint32_t address) {
  const DataArea* found = nullptr;
  const Label* base = useDataAreaLabel(labels, areas, address, found);
  if (!base) return std::nullopt;
  return AreaBase{*found, *base};
}

std::optional<std::string> labelRelativeText(LabelTable& labels, const DataAreaList& areas, std::uint32_t address,
                                             std::string& comment) {
  const std::optional<AreaBase> found = findDataAreaLabel(labels, areas, address);
  if (!found) return std::nullopt;
  const DataArea& area = found->area;
  const Label& base = found->label;
  const char* name = base.name.c_str();
  const std::uint32_t start = area.start;
  const std::uint32_t size = area.elementSize;
  std::string out;
  // With the base at the area's start, offsets past one element are written in elements: with
  // elementSize 2, offset 7 gives NAME+2*3+1, offset 6 gives NAME+2*3 and offset 2 gives NAME+2.
  // With elementSize 0 it is always NAME+d.
  if (base.address == start) {
    const std::uint32_t d = address - start;
    if (d == 0) {
      out = base.name;
    } else if (size == 0 || d <= size) {
      out = format("%s+%d", name, static_cast<int>(d));
    } else if (d % size != 0) {
      out = format("%s+%d*%d+%d", name, static_cast<int>(size), static_cast<int>(d / size),
                   static_cast<int>(d % size));
    } else {
      out = format("%s+%d*%d", name, static_cast<int>(size), static_cast<int>(d / size));
    }
  } else if (address == base.address) {
    out = base.name;
  } else if (address < base.address) {
    out = format("%s-%d", name, static_cast<int>(base.address - address));
  } else {
    out = format("%s+%d", name, static_cast<int>(address - base.address));
  }
  // The comment is that of the first label of the base's name, as with commentOfName for repeated
  // names.
  if (const Label* named = labelNamed(labels, base.name)) comment = named->comment;
  return cutText(std::move(out), RELATIVE_TEXT_WIDTH);
}

void noteAddressOperand(const Naming& naming, ReferenceKind kind, std::uint32_t address) {
  const DataArea* area = nullptr;
  // A data reference into an area with a base label is written relative to that base and needs no
  // label of its own. Calls and jumps still get one, and the base is marked used in either case.
  if (useDataAreaLabel(naming.labels, naming.areas, address, area) && kind == DATA_REFERENCE) return;
  addAutoLabel(naming, kind, address);
}

// Adds a DAT label when collecting, then marks the label at the address used, or failing that the
// base of the area holding it.
void noteMnemonicAddress(const Naming& naming, std::uint32_t address) {
  addAutoLabel(naming, DATA_REFERENCE, address);
  if (useLabelAt(naming.labels, address)) return;
  const DataArea* area = nullptr;
  useDataAreaLabel(naming.labels, naming.areas, address, area);
}

void setAddressOperand(const Naming& naming, std::string& slot, ReferenceKind kind, std::uint32_t address,
                       std::string& comment) {
  // Outside the final mode, a data reference into a based area takes relative text; anything else
  // is written in hex while addAutoLabel records the target.
  if (naming.mode != NAMING_FINAL) {
    const std::optional<std::string> relative = labelRelativeText(naming.labels, naming.areas, address, comment);
    if (relative && kind == DATA_REFERENCE) {
      slot = *relative;
      return;
    }
    addAutoLabel(naming, kind, address);
    slot = hexAddress(address);
    return;
  }
  // In the final mode a label at the exact address wins over area-relative text, and its comment
  // follows commentOfName.
  if (const Label* label = useLabelAt(naming.labels, address)) {
    slot = label->name;
    comment = commentOfName(naming.labels, *label);
    return;
  }
  const std::optional<std::string> relative = labelRelativeText(naming.labels, naming.areas, address, comment);
  // Calls and jumps to an unlabelled address stay in hex, though labelRelativeText has already
  // marked the base used and set the comment.
  slot = relative && kind == DATA_REFERENCE ? *relative : hexAddress(address);
}
