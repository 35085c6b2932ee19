#include "labels/cross_reference.h"

#include <algorithm>

std::vector<LabelReference> CrossReference::of(const std::string& label) const {
  auto it = byLabel_.find(label);
  if (it == byLabel_.end()) return {};
  std::vector<LabelReference> sorted = it->second;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const LabelReference& a, const LabelReference& b) { return a.address < b.address; });
  return sorted;
}
