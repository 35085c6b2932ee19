#pragma once
// Who refers to which label: the addresses of the lines whose operand names
// it, each with how it is used.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct LabelReference {
  std::uint32_t address = 0;  // the referring instruction or data word
  char how = 0;               // 'C' call, 'J' jump, 'R' relative jump, 'D' load/store, 'W' word
};

class CrossReference {
 public:
  void clear() { byLabel_.clear(); }
  // Room for references to this many labels, so that the index does not
  // grow step by step.
  void reserve(std::size_t labels) { byLabel_.reserve(labels); }
  // Kept in address order as they come: the final pass adds them in
  // address order, so each one is nearly always the last.
  void add(const std::string& label, std::uint32_t address, char how);
  // The references to the label in address order (those at the same address
  // in the order they were added).
  const std::vector<LabelReference>& of(const std::string& label) const;
  std::size_t countOf(const std::string& label) const {
    auto it = byLabel_.find(label);
    return it == byLabel_.end() ? 0 : it->second.size();
  }

 private:
  std::unordered_map<std::string, std::vector<LabelReference>> byLabel_;
  std::vector<LabelReference> none_;
};
