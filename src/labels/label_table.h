#pragma once
// The names attached to addresses: symbol-file labels, START and the
// automatic LBL/MDL/DAT labels of the analysis passes.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "labels/data_areas.h"
#include "labels/reference_kind.h"

struct Run;

struct Label {
  std::uint32_t address = 0;
  std::uint32_t used = 0;
  std::string name;     // at most 16 characters
  std::string comment;  // at most 79 characters
};

// Labels in insertion order; every look-up answers as a walk from the head
// (first match wins). `entries` is read freely (the map list walks it), but
// only the operations below may add entries or rename them, because the
// indexes beside it must stay in step.
class LabelTable {
 public:
  std::vector<Label> entries;

  void clear();
  void append(Label label);
  void rename(std::size_t index, const std::string& name);
  // Index of the first entry at the address / with the name, or -1.
  long firstAt(std::uint32_t address) const;
  long firstNamed(const std::string& name) const;
  // Entries at the address whose name is not exactly "MODEL".
  std::uint32_t countAt(std::uint32_t address) const;
  // Index of the first entry in [start, start + length) whose name does not
  // begin with "DAT", or -1.
  long firstBaseIn(std::uint32_t start, std::uint32_t length);

 private:
  // First entry at each address: a flat table for the 64 KB space that the
  // decoder asks about on every operand, a map for the values above it.
  std::vector<std::int32_t> firstInSpace_;
  std::unordered_map<std::uint32_t, std::size_t> firstAbove_;
  // Indexes in increasing order; names are unique except where an automatic
  // name happens to equal a symbol name.
  std::unordered_map<std::string, std::vector<std::size_t>> byName_;
  std::unordered_map<std::uint32_t, std::uint32_t> countByAddress_;
  // First entry not named DAT... at each address, ordered for range queries.
  std::map<std::uint32_t, std::size_t> firstBaseByAddress_;
  // Found bases per area range. A found base stays the answer: entries are
  // never removed, later ones have larger indexes, and the one rename
  // (LBL to MDL) never touches the DAT prefix.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> baseOfArea_;
};

struct LineRecord;

int addAutoLabel(Run& run, ReferenceKind kind, std::uint32_t address);
int addSymbolLabel(Run& run, const LineRecord& line, std::uint32_t value);
int addNamedLabel(Run& run, const std::string& name, std::uint32_t value);
int findLabelByAddress(Run& run, std::uint32_t address, std::string& name);
int findLabelByName(const Run& run, const std::string& name, std::uint32_t& value);
int copyLabelComment(const Run& run, const std::string& name, std::string& comment);
int validateLabelName(const std::string& name);
int findDataAreaLabel(Run& run, std::uint32_t address, DataArea& area, Label& label);
int labelRelativeText(Run& run, std::uint32_t address, std::string& text);
void setAddressOperand(Run& run, std::string& slot, ReferenceKind kind, std::uint32_t address);
