#include "labels/label_table.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "common/text_format.h"
#include "common/status_code.h"
#include "image/memory_image.h"

namespace {
constexpr std::size_t NAME_WIDTH = 16;
constexpr std::size_t COMMENT_WIDTH = 79;
constexpr std::size_t RELATIVE_TEXT_WIDTH = 30;
constexpr std::string_view NAME_ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@_";

bool isDataName(const std::string& name) { return name.rfind("DAT", 0) == 0; }

std::string autoName(ReferenceKind kind, std::uint32_t address) {
  switch (kind) {
    case CALL_TARGET: return format("MDL%04X", address);
    case DATA_REFERENCE: return format("DAT%04X", address);
    default: return format("LBL%04X", address);
  }
}
}  // namespace

void LabelTable::clear() {
  entries.clear();
  labelCount = 0;
  firstInSpace_.clear();
  firstAbove_.clear();
  byName_.clear();
  countByAddress_.clear();
  firstBaseByAddress_.clear();
  baseOfArea_.clear();
}

void LabelTable::append(Label label) {
  const std::size_t index = entries.size();
  entries.push_back(std::move(label));
  const Label& added = entries.back();
  if (added.address < ADDRESS_SPACE) {
    if (firstInSpace_.empty()) firstInSpace_.assign(ADDRESS_SPACE, -1);
    if (firstInSpace_[added.address] < 0) firstInSpace_[added.address] = static_cast<std::int32_t>(index);
  } else {
    firstAbove_.try_emplace(added.address, index);
  }
  byName_[added.name].push_back(index);
  if (added.name != "MODEL") ++countByAddress_[added.address];
  if (!isDataName(added.name)) firstBaseByAddress_.try_emplace(added.address, index);
}

void LabelTable::rename(std::size_t index, const std::string& name) {
  Label& label = entries[index];
  auto old = byName_.find(label.name);
  if (old != byName_.end()) {
    auto& list = old->second;
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
    if (list.empty()) byName_.erase(old);
  }
  auto& list = byName_[name];
  list.insert(std::lower_bound(list.begin(), list.end(), index), index);
  label.name = name;
}

long LabelTable::firstAt(std::uint32_t address) const {
  if (address < ADDRESS_SPACE) return firstInSpace_.empty() ? -1 : firstInSpace_[address];
  auto it = firstAbove_.find(address);
  return it == firstAbove_.end() ? -1 : static_cast<long>(it->second);
}

long LabelTable::firstNamed(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() || it->second.empty() ? -1 : static_cast<long>(it->second.front());
}

std::uint32_t LabelTable::countAt(std::uint32_t address) const {
  auto it = countByAddress_.find(address);
  return it == countByAddress_.end() ? 0 : it->second;
}

long LabelTable::firstBaseIn(std::uint32_t start, std::uint32_t length) {
  const auto key = std::make_pair(start, length);
  if (auto cached = baseOfArea_.find(key); cached != baseOfArea_.end()) {
    return static_cast<long>(cached->second);
  }
  const std::uint64_t end = std::uint64_t{start} + length;
  long best = -1;
  for (auto it = firstBaseByAddress_.lower_bound(start);
       it != firstBaseByAddress_.end() && it->first < end; ++it) {
    if (best < 0 || static_cast<long>(it->second) < best) best = static_cast<long>(it->second);
  }
  if (best >= 0) baseOfArea_.emplace(key, static_cast<std::size_t>(best));
  return best;
}

bool addAutoLabel(const Naming& naming, ReferenceKind kind, std::uint32_t address) {
  PassState& o = naming.pass;
  LabelTable& labels = naming.labels;
  if (address < naming.imageStart || address > naming.imageEnd) return false;
  // A target between loaded blocks is as much outside the image as one
  // beyond its ends.
  const std::vector<std::uint8_t>* loaded = naming.loaded;
  if (loaded && !loaded->empty() && (*loaded)[address - naming.imageStart] == 0) return false;

  if (kind != DATA_REFERENCE) {
    if (const DataArea* area = findDataArea(naming.areas, address)) {
      const std::uint64_t last = std::uint64_t{area->start} + area->length - 1;
      if (last <= naming.imageEnd) o.codeStart = static_cast<std::uint32_t>(last);
    } else {
      o.codeStart = std::min(o.codeStart, address);
    }
  }
  if (o.collectLabels == 0) return false;

  const long existing = labels.firstAt(address);
  if (existing >= 0) {
    const std::string& name = labels.entries[static_cast<std::size_t>(existing)].name;
    if (kind == CALL_TARGET && name.rfind("LBL", 0) == 0) {
      labels.rename(static_cast<std::size_t>(existing), "MDL" + name.substr(3));
    }
    return false;
  }

  try {
    Label label;
    label.address = address;
    label.name = autoName(kind, address);
    labels.append(std::move(label));
  } catch (const std::bad_alloc&) {
    if (!labels.warnedNoMoreLabels) {
      say(naming.console, "Warning: No more labels can be added.\n");
      labels.warnedNoMoreLabels = true;
    }
    return false;
  }
  ++labels.labelCount;
  return true;
}

int addSymbolLabel(LabelTable& labels, const std::string& symbolName, const std::string& comment,
                   std::uint32_t value) {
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
  return labels.countAt(value) >= 2 ? STATUS_SAME_VALUE_LABELS : STATUS_OK;
}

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

int validateLabelName(const std::string& name) {
  if (name.empty() || name.size() > NAME_WIDTH) return STATUS_OPERAND_TOO_LONG;
  if (name[0] >= '0' && name[0] <= '9') return STATUS_LABEL_TYPE_MISMATCH;
  for (char c : name) {
    if (NAME_ALPHABET.find(c) == std::string_view::npos) return STATUS_LABEL_TYPE_MISMATCH;
  }
  return STATUS_OK;
}

std::optional<AreaBase> findDataAreaLabel(LabelTable& labels, const DataAreaList& areas, std::uint32_t address) {
  const DataArea* found = findDataArea(areas, address);
  if (!found) return std::nullopt;
  const long index = labels.firstBaseIn(found->start, found->length);
  if (index < 0) return std::nullopt;
  Label& base = labels.entries[static_cast<std::size_t>(index)];
  base.used = 1;
  return AreaBase{*found, base};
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
  if (const Label* named = labelNamed(labels, base.name)) comment = named->comment;
  return cutText(std::move(out), RELATIVE_TEXT_WIDTH);
}

void setAddressOperand(const Naming& naming, std::string& slot, ReferenceKind kind, std::uint32_t address,
                       std::string& comment) {
  if (naming.pass.finalPass == 0) {
    const std::optional<std::string> relative = labelRelativeText(naming.labels, naming.areas, address, comment);
    if (relative && kind == DATA_REFERENCE) {
      slot = *relative;
      return;
    }
    addAutoLabel(naming, kind, address);
    slot = hexAddress(address);
    return;
  }
  if (const Label* label = useLabelAt(naming.labels, address)) {
    slot = label->name;
    if (const Label* named = labelNamed(naming.labels, label->name)) comment = named->comment;
    return;
  }
  const std::optional<std::string> relative = labelRelativeText(naming.labels, naming.areas, address, comment);
  slot = relative && kind == DATA_REFERENCE ? *relative : hexAddress(address);
}
