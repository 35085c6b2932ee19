#include "symbols/symbol_file_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/text_format.h"
#include "labels/data_area_kind.h"

namespace {
std::string commentText(const Label& label) {
  return label.comment.empty() ? std::string() : "\t;" + label.comment;
}

std::string equLine(const Label& label) {
  return format("%s\tEQU\t%s", label.name.c_str(), hexAddress(label.address).c_str()) + commentText(label) +
         "\n";
}

std::string areaLine(const DataArea& area, const Label* label) {
  const DataAreaKindRow& kind = dataAreaKindRow(area.kind);
  std::string text = label ? label->name + ":" : std::string();
  text += format("\t%s\t%s", kind.keyword, hexAddress(area.start).c_str());
  const std::uint64_t last = std::uint64_t{area.start} + area.length - 1;
  const bool defaultLength = area.length == kind.defaultLength;
  if (!defaultLength || area.elementSize != 0) {
    text += ',';
    text += hexAddress(static_cast<std::uint32_t>(last));
  }
  if (area.elementSize != 0) text += format(",%u", area.elementSize);
  if (label) text += commentText(*label);
  return text + "\n";
}

// Areas by start address, except that an area comes after every area that
// starts inside it: read back, an area may not start inside an earlier one.
// Areas that overlap keep their relative order this way (the one that
// starts later came first, or the file could not have been read), so the
// area that owns a shared address stays the same.
std::vector<std::size_t> areaOrder(const std::vector<DataArea>& list) {
  std::vector<std::size_t> byStart(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) byStart[k] = k;
  std::stable_sort(byStart.begin(), byStart.end(),
                   [&list](std::size_t a, std::size_t b) { return list[a].start < list[b].start; });
  const auto end = [&list](std::size_t k) { return std::uint64_t{list[k].start} + list[k].length; };
  std::vector<std::size_t> order;
  order.reserve(list.size());
  std::vector<std::size_t> open;  // areas whose span the next start may still fall in, innermost last
  for (const std::size_t k : byStart) {
    while (!open.empty() && end(open.back()) <= list[k].start) {
      order.push_back(open.back());
      open.pop_back();
    }
    open.push_back(k);
  }
  order.insert(order.end(), open.rbegin(), open.rend());
  return order;
}

std::vector<std::size_t> labelOrder(const std::vector<Label>& entries) {
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&entries](std::size_t a, std::size_t b) { return entries[a].address < entries[b].address; });
  return order;
}
}  // namespace

std::string symbolFileText(const LabelTable& labels, const DataAreaList& areas, const std::string& title) {
  const std::vector<Label>& entries = labels.entries;
  const std::vector<DataArea>& list = areas.entries;
  std::string text = format(";%s\n", title.c_str());

  // Labels in address order (labels of one address in list order, so the one
  // that names the address stays first), each area before the first label
  // beyond its start, taking the first label at its start onto its own line
  // when that label has not been written yet.
  const std::vector<std::size_t> byAddress = labelOrder(entries);
  std::vector<bool> written(entries.size(), false);
  std::size_t next = 0;
  const auto writeLabelsBefore = [&](std::uint64_t address) {
    for (; next < byAddress.size() && entries[byAddress[next]].address < address; ++next) {
      if (written[byAddress[next]]) continue;
      written[byAddress[next]] = true;
      text += equLine(entries[byAddress[next]]);
    }
  };
  for (const std::size_t k : areaOrder(list)) {
    writeLabelsBefore(list[k].start);
    const long first = labels.firstAt(list[k].start);
    const Label* label = nullptr;
    if (first >= 0 && !written[static_cast<std::size_t>(first)]) {
      written[static_cast<std::size_t>(first)] = true;
      label = &entries[static_cast<std::size_t>(first)];
    }
    text += areaLine(list[k], label);
  }
  writeLabelsBefore(std::uint64_t{1} << 32);
  return text;
}
