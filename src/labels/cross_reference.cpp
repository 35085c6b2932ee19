#include "labels/cross_reference.h"

#include <algorithm>

void CrossReference::clear(const LabelTable* labels) {
  labels_ = labels;
  otherNames_.clear();
  tableKeys_ = labels != nullptr ? static_cast<std::uint32_t>(labels->entries.size()) : 0;
  keys_ = tableKeys_;
  added_.clear();
  grouped_ = false;
}

// The entry of the first label of that name stands for the name: listings
// look labels up by name, and the first one wins.
std::uint32_t CrossReference::keyOf(const std::string& label, std::uint32_t at) const {
  if (labels_ != nullptr) {
    const long entry = at != NOWHERE ? labels_->firstNamedAt(label, at) : labels_->firstNamed(label);
    if (entry >= 0 && entry < static_cast<long>(tableKeys_)) return static_cast<std::uint32_t>(entry);
  }
  const auto other = otherNames_.find(label);
  return other == otherNames_.end() ? NO_KEY : other->second;
}

std::uint32_t CrossReference::keyOfEntry(long entry, const std::string& label) const {
  if (labels_ != nullptr && entry >= 0 && entry < static_cast<long>(tableKeys_)) return static_cast<std::uint32_t>(entry);
  return keyOf(label);
}

void CrossReference::add(const std::string& label, std::uint32_t address, char how, std::uint32_t at) {
  std::uint32_t key = keyOf(label, at);
  if (key == NO_KEY) {
    key = keys_++;
    otherNames_.emplace(label, key);
  }
  added_.push_back({key, {address, how}});
  grouped_ = false;
}

// One counting sweep by key over the references in address order; the
// final pass adds them in address order already, so the sort before it
// rarely moves anything.
void CrossReference::group() const {
  std::vector<Added> ordered;
  const std::vector<Added>* source = &added_;
  const auto earlier = [](const Added& a, const Added& b) { return a.reference.address < b.reference.address; };
  if (!std::is_sorted(added_.begin(), added_.end(), earlier)) {
    ordered = added_;
    std::stable_sort(ordered.begin(), ordered.end(), earlier);
    source = &ordered;
  }
  start_.assign(std::size_t{keys_} + 1, 0);
  for (const Added& a : *source) ++start_[a.key + 1];
  for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
  groupedReferences_.resize(source->size());
  std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
  for (const Added& a : *source) groupedReferences_[next[a.key]++] = a.reference;
  grouped_ = true;
}

std::span<const LabelReference> CrossReference::of(const std::string& label, std::uint32_t at) const {
  return ofKey(keyOf(label, at));
}

std::span<const LabelReference> CrossReference::ofKey(std::uint32_t key) const {
  if (key == NO_KEY) return {};
  if (!grouped_) group();
  return std::span<const LabelReference>(groupedReferences_).subspan(start_[key], start_[key + 1] - start_[key]);
}
