#include "symbols/symbol_file_writer.h"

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
}  // namespace

std::string symbolFileText(const LabelTable& labels, const DataAreaList& areas, const std::string& title) {
  const std::vector<Label>& entries = labels.entries;
  const std::vector<DataArea>& list = areas.entries;
  std::string text = format(";%s\n", title.c_str());

  // An area takes the first label at its start onto its own line as long as
  // that keeps both orders: labels in list order and areas in list order
  // (a later area may start inside an earlier one only in that order).
  constexpr long NONE = -1;
  std::vector<long> labelOfArea(list.size(), NONE);
  std::vector<long> areaOfLabel(entries.size(), NONE);
  long lastTaken = NONE;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const long first = labels.firstAt(list[k].start);
    if (first == NONE || first <= lastTaken || areaOfLabel[first] != NONE) continue;
    labelOfArea[k] = first;
    areaOfLabel[first] = static_cast<long>(k);
    lastTaken = first;
  }

  std::size_t nextArea = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const long k = areaOfLabel[i];
    if (k == NONE) {
      text += equLine(entries[i]);
      continue;
    }
    for (; nextArea < static_cast<std::size_t>(k); ++nextArea) text += areaLine(list[nextArea], nullptr);
    text += areaLine(list[nextArea++], &entries[i]);
  }
  for (; nextArea < list.size(); ++nextArea) text += areaLine(list[nextArea], nullptr);
  return text;
}
