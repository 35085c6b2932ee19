#pragma once
// The names attached to addresses: symbol-file labels, START and the
// automatic LBL/MDL/DAT labels of the analysis passes.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/console.h"
#include "labels/data_areas.h"
#include "labels/reference_kind.h"

struct OperandNotes;

struct Label {
  std::uint32_t address = 0;
  std::uint32_t used = 0;
  std::string name;     // at most 16 characters
  std::string comment;  // at most 79 characters
  // The automatic name the label would have had when another label already
  // held it (the label then carries the next free form, NAME_1, NAME_2...);
  // empty otherwise. The map list says why the name differs.
  std::string wantedName;
};

// Labels in insertion order; every look-up answers as a walk from the head
// (first match wins). `entries` is read freely (the map list walks it), but
// only the operations below may add entries or rename them, because the
// indexes beside it must stay in step.
class LabelTable {
 public:
  std::vector<Label> entries;
  // Labels that the map list and the symbol output count: every automatic and
  // symbol-file label, not those of addNamedLabel (START).
  std::uint32_t labelCount = 0;
  bool warnedNoMoreLabels = false;  // the one warning that the table is full was given

  // Forgets every label and the count.
  void clear();
  // Adds a label at the end, keeping the indexes in step.
  void append(Label label);
  // Gives the entry at `index` another name, keeping the indexes in step.
  void rename(std::size_t index, const std::string& name);
  // Index of the first entry at the address / with the name, or -1.
  long firstAt(std::uint32_t address) const;
  long firstNamed(const std::string& name) const;
  // The same, looked for first at `address` (where a label line or an
  // operand says the label stands): while no two entries share a name, the
  // first entry there is the one when it has the name, and no look-up by
  // name is needed. Any other case falls back to firstNamed.
  long firstNamedAt(const std::string& name, std::uint32_t address) const;
  // Entries at the address whose name is not exactly "MODEL" (up to 255
  // within the 64 KB space, where more are counted as 255).
  std::uint32_t countAt(std::uint32_t address) const;
  // Index of the first entry in [start, start + length) whose name does not
  // begin with "DAT", or -1.
  long firstBaseIn(std::uint32_t start, std::uint32_t length);
  // The name itself when no entry holds it, else the first of NAME_1,
  // NAME_2, ... that none holds: one name stands for one address in source.
  std::string freeName(const std::string& name) const;
  // Whether no two entries share a name, so that the first entry of an
  // entry's name is that entry itself.
  bool namesUnique() const { return sharedNames_ == 0; }

 private:
  // First entry at each address: a flat table for the 64 KB space that the
  // decoder asks about on every operand, a map for the values above it.
  // Counts of entries not named "MODEL" beside it, saturating (callers only
  // ask whether an address has two). The flat table is kept in blocks made
  // when a label first falls into them, so that an address range without
  // labels costs no memory and a lookup there reads none.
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

// What naming an address does, by the pass that asks.
enum NamingMode : std::uint8_t {
  NAMING_NOTE = 0,     // an analysis pass that makes no label (the leading data block is sought)
  NAMING_COLLECT = 1,  // an analysis pass that makes the automatic labels
  NAMING_FINAL = 2,    // the final pass: names are only looked up, for the text
};

// What naming an address works with besides the table: the data areas, the
// image's bounds, the pass's mode, and the console for the one warning.
struct Naming {
  LabelTable& labels;
  const DataAreaList& areas;
  std::uint32_t imageStart;
  std::uint32_t imageEnd;
  NamingMode mode;
  Console& console;
  // Which of imageStart..imageEnd were loaded (MemoryImage::loaded); none or
  // empty when all were.
  const std::vector<std::uint8_t>* loaded = nullptr;
  // How the operands of single instructions are to be written, whatever
  // their value names (labels/operand_notes.h); none when nullptr.
  const OperandNotes* operands = nullptr;
};

// The first label at a data-area address that is not named DAT..., with its area.
struct AreaBase {
  DataArea area;
  Label label;
};

// Requests the automatic label (LBL, MDL or DAT) for an address inside the
// image. True when a label was added; false when one stands there already
// (an LBL becomes MDL for a call) or none is made (outside the image, a mode
// other than NAMING_COLLECT, no memory).
bool addAutoLabel(const Naming& naming, ReferenceKind kind, std::uint32_t address);
// Adds a symbol-file label with its comment. 0 added, 20 added beside another
// label of the same value, 8 the name exists, 11 no memory (the symbol file
// reader prints these codes).
int addSymbolLabel(LabelTable& labels, const std::string& name, const std::string& comment, std::uint32_t value);
// Adds a label without comment (START); false when the name exists or there
// is no memory for it.
bool addNamedLabel(LabelTable& labels, const std::string& name, std::uint32_t value);
// The first label at the address, which this marks used (an operand names
// it, so source needs it defined); nullptr when there is none.
const Label* useLabelAt(LabelTable& labels, std::uint32_t address);
// The first label of that name; nullptr when there is none.
const Label* labelNamed(const LabelTable& labels, const std::string& name);
// The comment of the first label of the entry's name (what labelNamed of
// its name would show), without a look-up by name when names are unique.
const std::string& commentOfName(const LabelTable& labels, const Label& label);
// 0 for a usable label name; 3 empty or too long, 9 a stray character or a
// leading digit (the symbol file reader prints these codes).
int validateLabelName(const std::string& name);
// The data area holding the address and its first label not named DAT...,
// which this marks used; nothing when the address is in no area or the area
// holds no such label.
std::optional<AreaBase> findDataAreaLabel(LabelTable& labels, const DataAreaList& areas, std::uint32_t address);
// A text such as TBL+5 for an address in a labelled data area, whose label's
// comment is written over `comment`; nothing otherwise (comment unchanged).
std::optional<std::string> labelRelativeText(LabelTable& labels, const DataAreaList& areas, std::uint32_t address,
                                             std::string& comment);
// Fills an operand slot with the label, label-relative text or number for
// the address (a label's comment goes over `comment`); before the final pass
// it requests the automatic label instead.
void setAddressOperand(const Naming& naming, std::string& slot, ReferenceKind kind, std::uint32_t address,
                       std::string& comment);
// What an analysis pass does for an operand address: everything
// setAddressOperand does there (the automatic label, the code start, the
// area label marked used) without making its text.
void noteAddressOperand(const Naming& naming, ReferenceKind kind, std::uint32_t address);
// The same for an address written into the mnemonic: its automatic DAT
// label, then the label at it or else its area's label marked used.
void noteMnemonicAddress(const Naming& naming, std::uint32_t address);
