#include "labels/cross_reference.h"

#include <algorithm>

void CrossReference::add(const std::string& label, std::uint32_t address, char how) {
  std::vector<LabelReference>& list = byLabel_[label];
  if (list.empty() || list.back().address <= address) {
    list.push_back({address, how});
    return;
  }
  const auto later = std::upper_bound(list.begin(), list.end(), address,
                                      [](std::uint32_t a, const LabelReference& r) { return a < r.address; });
  list.insert(later, {address, how});
}

const std::vector<LabelReference>& CrossReference::of(const std::string& label) const {
  auto it = byLabel_.find(label);
  return it == byLabel_.end() ? none_ : it->second;
}
