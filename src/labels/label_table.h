#pragma once
// The names attached to addresses: symbol-file labels, START and the
// automatic LBL/MDL/DAT labels of the analysis passes.
#include <cstdint>
#include <map>
#include <memory>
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
  // Entries at the address whose name is not exactly "MODEL" (up to 255
  // within the 64 KB space, where more are counted as 255).
  std::uint32_t countAt(std::uint32_t address) const;
  // Index of the first entry in [start, start + length) whose name does not
  // begin with "DAT", or -1.
  long firstBaseIn(std::uint32_t start, std::uint32_t length);
  // Whether no two entries share a name, so that the first entry of an
  // entry's name is that entry itself.
  bool namesUnique() const { return sharedNames_ == 0; }

 private:
  // First entry at each address: a flat table for the 64 KB space that the
  // decoder asks about on every operand, a map for the values above it.
  // Counts of entries not named "MODEL" beside it, saturating (callers only
  // ask whether an address has two).
  // Kept in blocks made when a label first falls into them, so that an
  // address range without labels costs no memory and a lookup there reads
  // none.
  static constexpr std::uint32_t BLOCK_BITS = 10;
  struct SpaceBlock {
    std::int32_t first[1u << BLOCK_BITS];
    std::uint8_t count[1u << BLOCK_BITS];
  };
  std::vector<std::unique_ptr<SpaceBlock>> space_;
  std::unordered_map<std::uint32_t, std::size_t> firstAbove_;
  std::unordered_map<std::uint32_t, std::uint32_t> countAbove_;
  // Indexes in increasing order: the first apart, so that a name only one
  // entry holds (nearly all) costs no list. Names are unique except where
  // an automatic name happens to equal a symbol name. An automatic label
  // named after its own address that is the first entry there (as
  // addAutoLabel makes them) is found through the flat table instead and
  // is not listed here: they are most of the entries.
  struct SameName {
    std::size_t first;
    std::vector<std::size_t> more;
  };
  std::unordered_map<std::string, SameName> byName_;
  std::size_t sharedNames_ = 0;  // names that more than one entry holds
  bool foundByAddress(std::size_t index) const;
  long firstListed(const std::string& name) const;
  long firstByAddressNamed(const std::string& name) const;
  std::size_t holders(const std::string& name) const;
  void list(std::size_t index, const std::string& name);
  void unlist(std::size_t index, const std::string& name);
  // First entry not named DAT... at each address, ordered for range queries;
  // built on the first query, as only data areas ask.
  bool basesBuilt_ = false;
  std::map<std::uint32_t, std::size_t> firstBaseByAddress_;
  // Found bases per area range. A found base stays the answer: entries are
  // never removed, later ones have larger indexes, and the one rename
  // (LBL to MDL) never touches the DAT prefix.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> baseOfArea_;
};

// Requests the automatic label (LBL, MDL or DAT) for an address inside the
// image; jump and call targets also move codeStart. 0 added, 8 when a label
// stands there already (an LBL becomes MDL for a call), 11 when none is made.
int addAutoLabel(Run& run, ReferenceKind kind, std::uint32_t address);
// Adds a symbol-file label with its comment. 0 added, 20 added beside another
// label of the same value, 8 the name exists, 11 no memory.
int addSymbolLabel(Run& run, const std::string& name, const std::string& comment, std::uint32_t value);
// Adds a label without comment (START). 0 added, 8 the name exists, 11 no memory.
int addNamedLabel(Run& run, const std::string& name, std::uint32_t value);
// 0 and the first label name at the address, which is marked used; 10 when
// there is none.
int findLabelByAddress(Run& run, std::uint32_t address, std::string& name);
// The index of the first label at the address, which is marked used; -1
// when there is none.
long useLabelAt(Run& run, std::uint32_t address);
// What copyLabelComment writes for the name of the entry at `index`.
void copyLabelCommentOf(const Run& run, std::size_t index, std::string& comment);
// 0 and the value of the first label of that name; 10 when there is none.
int findLabelByName(const Run& run, const std::string& name, std::uint32_t& value);
// 0 and the comment of the named label written over `comment`; 10 when there
// is no such label (comment unchanged).
int copyLabelComment(const Run& run, const std::string& name, std::string& comment);
// The comment copyLabelComment would copy, read in place; nullptr when
// there is no such label.
const std::string* findLabelComment(const Run& run, const std::string& name);
// 0 for a usable label name; 3 empty or too long, 9 a stray character or a
// leading digit.
int validateLabelName(const std::string& name);
// 0 with the data area holding the address and its first label not named
// DAT... (marked used); 1 when there is none.
int findDataAreaLabel(Run& run, std::uint32_t address, DataArea& area, Label& label);
// 0 and a text such as TBL+5 for an address in a labelled data area (the
// label's comment goes into the line's comment); 1 otherwise.
int labelRelativeText(Run& run, std::uint32_t address, std::string& text);
// Fills an operand slot with the label, label-relative text or number for
// the address; in analysis passes it requests the automatic label instead.
void setAddressOperand(Run& run, std::string& slot, ReferenceKind kind, std::uint32_t address);
// What an analysis pass does for an operand address: everything
// setAddressOperand does there (the automatic label, the code start, the
// area label marked used) without making its text.
void noteAddressOperand(Run& run, ReferenceKind kind, std::uint32_t address);
// The same for an address written into the mnemonic: its automatic DAT
// label, then the label at it or else its area's label marked used.
void noteMnemonicAddress(Run& run, std::uint32_t address);
