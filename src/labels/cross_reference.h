#pragma once
// Who refers to which label: the addresses of the lines whose operand names
// it, each with how it is used.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "labels/label_table.h"

struct LabelReference {
  std::uint32_t address = 0;  // the referring instruction or data word
  char how = 0;               // 'C' call, 'J' jump, 'R' relative jump, 'D' load/store, 'W' word
};

// A listing of a 64 KB image adds thousands of references and asks for
// every label's list once: the references go into one array as they come,
// grouped by label in one sweep when first asked for. Names of a label
// table it is bound to are keyed by the table's entry (no hashing of the
// name, no node or list per label); other names by the name.
class CrossReference {
 public:
  // Forgets every reference; names of `labels` (when given) are found
  // through it from now on. The table must not change until the next clear.
  void clear(const LabelTable* labels = nullptr);
  // `at`, when known, is where the label most likely stands (the operand's
  // address, a label line's address): a bound table finds it there without
  // a look-up by name.
  void add(const std::string& label, std::uint32_t address, char how, std::uint32_t at = NOWHERE);
  // The references to the label in address order (those at the same address
  // in the order they were added).
  std::span<const LabelReference> of(const std::string& label, std::uint32_t at = NOWHERE) const;
  std::size_t countOf(const std::string& label, std::uint32_t at = NOWHERE) const { return of(label, at).size(); }

  // What stands for the label here, for ofKey: found while the label's
  // entry is at hand rather than at the end, when the table has gone cold.
  // NO_KEY for a name outside the table that nothing referred to yet.
  std::uint32_t keyOf(const std::string& label, std::uint32_t at = NOWHERE) const;
  // The same when the bound table's entry of the first label of that name
  // is known (-1 when not): no look-up at all.
  std::uint32_t keyOfEntry(long entry, const std::string& label) const;
  std::span<const LabelReference> ofKey(std::uint32_t key) const;

  static constexpr std::uint32_t NOWHERE = UINT32_MAX;
  static constexpr std::uint32_t NO_KEY = UINT32_MAX;

 private:
  struct Added {
    std::uint32_t key;
    LabelReference reference;
  };
  void group() const;

  const LabelTable* labels_ = nullptr;
  std::uint32_t tableKeys_ = 0;  // the table's entries when bound: keys below it
  std::unordered_map<std::string, std::uint32_t> otherNames_;  // keys past the table's entries
  std::uint32_t keys_ = 0;
  std::vector<Added> added_;
  // After group(): the references of key k are grouped_[start_[k] .. start_[k + 1]).
  mutable bool grouped_ = true;
  mutable std::vector<std::uint32_t> start_;
  mutable std::vector<LabelReference> groupedReferences_;
};
