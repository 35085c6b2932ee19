#pragma once
// The names attached to addresses: symbol-file labels, START and the
// automatic LBL/MDL/DAT labels of the analysis passes.
#include <cstdint>
#include <string>
#include <vector>

#include "labels/data_areas.h"

struct Run;

enum ReferenceKind : std::uint8_t {
  JUMP_TARGET = 0,
  CALL_TARGET = 1,
  DATA_REFERENCE = 2,
};

struct Label {
  std::uint32_t address = 0;
  std::uint32_t used = 0;
  std::string name;     // at most 16 characters
  std::string comment;  // at most 79 characters
};

// Labels in insertion order; every look-up answers as a walk from the head
// (first match wins).
class LabelTable {
 public:
  std::vector<Label> entries;
  void clear() { entries.clear(); }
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
// "%04XH" below A000H, "%05XH" from A000H up.
std::string hexAddress(std::uint32_t address);
