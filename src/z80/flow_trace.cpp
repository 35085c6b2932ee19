#include "z80/flow_trace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "z80/instruction.h"

namespace {
// How many instructions after an address load the tracer looks for the
// indirect jump that uses it.
constexpr int DISPATCH_WINDOW = 12;
// Entries of one table of routine addresses at most.
constexpr std::uint32_t TABLE_LIMIT = 256;
// Instructions a candidate routine may hold before it counts as implausible.
constexpr std::size_t CANDIDATE_LIMIT = 4096;
// Instructions all candidate walks together may take, a byte of the image
// and in all: a candidate that fails can leave code that the next one walks
// again, and without a bound images built for it would cost the square of
// their size. Real programs take fewer than 4 a byte.
constexpr std::uint64_t WALK_BUDGET_PER_BYTE = 32;
constexpr std::uint64_t WALK_BUDGET_BASE = 0x10000;
// Where the processor itself enters a program that holds address 0000H: the
// restart vectors and the non-maskable interrupt.
constexpr std::uint32_t HARDWARE_VECTORS[] = {0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x66};
// JP nn, and how many in a row at three-byte steps make a table of jumps
// (the entry vectors of a ROM).
constexpr std::uint8_t JP_OPCODE = 0xC3;
constexpr std::size_t JP_LENGTH = 3;
// Instructions of a called routine looked at for how it uses its return
// address, and the pairs that can take it from the stack.
constexpr int CONSUMER_WINDOW = 24;
constexpr int CONSUMER_START = 4;
constexpr std::uint8_t RET_OPCODE = 0xC9;
constexpr std::uint8_t EX_SP_HL_OPCODE = 0xE3;
struct ReturnPair {
  const char* name;
  const char* pop;
  const char* inc;
};
constexpr ReturnPair RETURN_PAIRS[] = {
    {"HL", "POP\tHL", "INC\tHL"}, {"DE", "POP\tDE", "INC\tDE"}, {"BC", "POP\tBC", "INC\tBC"},
    {"IX", "POP\tIX", "INC\tIX"}, {"IY", "POP\tIY", "INC\tIY"},
};
constexpr std::uint8_t JR_OPCODE = 0x18;
constexpr std::size_t JR_LENGTH = 2;
constexpr int JUMP_ROW = 3;
// Bytes that fill unused memory and that compiled or hand-written routines
// hardly ever execute: NOP and RST 38H.
constexpr std::uint8_t NOP_OPCODE = 0x00;
constexpr std::uint8_t RST38_OPCODE = 0xFF;
constexpr std::uint8_t INDEX_PREFIXES[] = {0xDD, 0xFD};
// The loads whose constant may be a routine address.
constexpr const char* CONSTANT_LOADS[] = {"LD\tBC,", "LD\tDE,", "LD\tHL,"};
// A zero-ended string of at least this many printable characters is text,
// not a routine; the scan for its end stops after TEXT_SCAN characters.
constexpr std::size_t TEXT_MINIMUM = 3;
constexpr std::size_t TEXT_SCAN = 256;
// Instructions between the two halves of an address stored a byte at a time.
constexpr int BYTE_PAIR_WINDOW = 3;
// Words in unreached bytes count as a table of routine addresses when at
// least TABLE_ROW of them stand at one stride of at most STRIDE_LIMIT bytes.
constexpr int TABLE_ROW = 3;
constexpr std::size_t STRIDE_LIMIT = 8;
// A name in a table of names and routine addresses (the commands of a
// monitor, the statements of an interpreter): printable bytes, the last
// with bit 7 set or followed by a zero, at least NAME_MINIMUM and at most
// NAME_LIMIT of them.
constexpr std::size_t NAME_MINIMUM = 2;
constexpr std::size_t NAME_LIMIT = 16;
constexpr std::uint8_t LAST_LETTER_BIT = 0x80;
constexpr std::size_t NO_WORD = SIZE_MAX;
constexpr std::size_t NO_PAIR = SIZE_MAX;

// The register pairs whose loaded value an indirect jump can use, with the
// names by which an instruction touches them.
struct PairRow {
  const char* load;      // mnemonic of LD pair,nn
  const char* jump;      // mnemonic of JP (pair)
  const char* push;      // mnemonic of PUSH pair
  const char* exchange;  // EX (SP),pair, which with a RET behind it jumps to the pair
  const char* names[3];  // operand words that read or change the pair
};
constexpr PairRow PAIRS[] = {
    {"LD\tHL,", "JP\t(HL)", "PUSH\tHL", "EX\t(SP),HL", {"HL", "H", "L"}},
    {"LD\tIX,", "JP\t(IX)", "PUSH\tIX", "EX\t(SP),IX", {"IX", "IXH", "IXL"}},
    {"LD\tIY,", "JP\t(IY)", "PUSH\tIY", "EX\t(SP),IY", {"IY", "IYH", "IYL"}},
};
// The pairs a routine address can be stored from into a variable, with the
// words that change them.
struct StoredPair {
  const char* load;  // LD pair,nn
  const char* store;  // the end of LD (nn),pair
  const char* names[3];
};
constexpr StoredPair STORED_PAIRS[] = {
    {"LD\tBC,", ",BC", {"BC", "B", "C"}},    {"LD\tDE,", ",DE", {"DE", "D", "E"}},
    {"LD\tHL,", ",HL", {"HL", "H", "L"}},    {"LD\tIX,", ",IX", {"IX", "IXH", "IXL"}},
    {"LD\tIY,", ",IY", {"IY", "IYH", "IYL"}},
};
// LD A,n, LD I,A (the base of the IM 2 vector table) and the instructions
// that change A without naming it.
constexpr std::uint8_t LD_A_OPCODE = 0x3E;
constexpr std::uint8_t ED_PREFIX = 0xED;
constexpr std::uint8_t LD_I_A = 0x47;
constexpr const char* ACCUMULATOR_NAMES[] = {"A", "AF"};
constexpr const char* ACCUMULATOR_MNEMONICS[] = {"SUB", "AND", "OR", "XOR", "RLCA", "RRCA", "RLA", "RRA",
                                                 "CPL", "NEG", "DAA", "RLD", "RRD"};
// Words of an IM 2 vector table: 128 vectors of two bytes.
constexpr std::uint32_t VECTOR_LIMIT = 128;
// LD (nn),A, which can patch the offset of a JR, and the JR forms.
constexpr std::uint8_t STORE_A_OPCODE = 0x32;
constexpr std::uint8_t JR_OPCODES[] = {0x18, 0x20, 0x28, 0x30, 0x38};
// What restores the stack in an epilogue (INC SP, POP rr, POP IX, POP IY,
// LD SP,HL, LD SP,IX, LD SP,IY) and how many such instructions one holds at
// most.
constexpr std::uint8_t EPILOGUE_OPCODES[] = {0x33, 0xC1, 0xD1, 0xE1, 0xF1, 0xF9};
constexpr std::uint8_t EPILOGUE_INDEXED[] = {0xE1, 0xF9};
constexpr int EPILOGUE_LIMIT = 8;
// Block instructions that move HL without naming it.
constexpr const char* HL_BLOCK_MNEMONICS[] = {"LDI", "LDIR", "LDD", "LDDR", "CPI", "CPIR", "CPD", "CPDR",
                                              "INI", "INIR", "IND", "INDR", "OUTI", "OTIR", "OUTD", "OTDR",
                                              "RLD", "RRD"};

std::string fullText(const Instruction& in) {
  const InstructionText text = renderInstruction(in);
  return text.mnemonic + text.operand1 + text.operand2;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Whether a block instruction moves HL without naming it.
bool movesHl(const std::string& text) {
  const std::string mnemonic = text.substr(0, text.find('\t'));
  for (const char* block : HL_BLOCK_MNEMONICS) {
    if (mnemonic == block) return true;
  }
  return false;
}

// The register words an instruction's text can name, a bit each: the text
// is cut into words once, and each question about a pair or A is a mask.
constexpr std::string_view REGISTER_WORDS[] = {"A",  "AF", "B",   "C",   "D",  "E",   "H",  "L",  "BC",
                                               "DE", "HL", "IX",  "IXH", "IXL", "IY", "IYH", "IYL"};

template <std::size_t N>
constexpr std::uint32_t registerMask(const char* const (&names)[N]) {
  std::uint32_t mask = 0;
  for (const char* name : names) {
    for (std::size_t i = 0; i < std::size(REGISTER_WORDS); ++i) {
      if (REGISTER_WORDS[i] == name) mask |= 1u << i;
    }
  }
  return mask;
}

constexpr auto PAIR_REGISTERS = [] {
  std::array<std::uint32_t, std::size(PAIRS)> masks{};
  for (std::size_t i = 0; i < masks.size(); ++i) masks[i] = registerMask(PAIRS[i].names);
  return masks;
}();
constexpr auto STORED_REGISTERS = [] {
  std::array<std::uint32_t, std::size(STORED_PAIRS)> masks{};
  for (std::size_t i = 0; i < masks.size(); ++i) masks[i] = registerMask(STORED_PAIRS[i].names);
  return masks;
}();
constexpr std::uint32_t ACCUMULATOR_REGISTERS = registerMask(ACCUMULATOR_NAMES);
static_assert(static_cast<std::size_t>(std::popcount(ACCUMULATOR_REGISTERS)) == std::size(ACCUMULATOR_NAMES));
static_assert([] {
  for (std::uint32_t mask : PAIR_REGISTERS) {
    if (std::popcount(mask) != 3) return false;
  }
  for (std::uint32_t mask : STORED_REGISTERS) {
    if (std::popcount(mask) != 3) return false;
  }
  return true;
}());

// The register words that the text names as operands (case apart): its
// words of letters and digits.
std::uint32_t namedRegisters(std::string_view text) {
  auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::uint32_t mask = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!letter(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    std::string word;
    while (end < text.size() && letter(text[end])) {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[end])));
      ++end;
    }
    for (std::size_t i = 0; i < std::size(REGISTER_WORDS); ++i) {
      if (REGISTER_WORDS[i] == word) mask |= 1u << i;
    }
    at = end;
  }
  return mask;
}

// What the tracer asks of an instruction's text, one bit for each row of
// PAIRS or STORED_PAIRS where the question is about a pair. Only the words
// of the text matter, and they come from the opcode row (or the CB byte):
// operand numbers always start with a digit, so they never read as a
// register or a mnemonic. The facts are therefore worked out once for each
// row, from the text of the first instruction seen with it.
struct TextFacts {
  std::uint8_t pairJump = 0;      // starts with JP (pair)
  std::uint8_t pairPush = 0;      // starts with PUSH pair
  std::uint8_t pairExchange = 0;  // is EX (SP),pair
  std::uint8_t pairTouch = 0;     // reads or changes the pair (touches)
  std::uint8_t pairLoad = 0;      // starts with LD pair,
  std::uint8_t storedLoad = 0;    // starts with LD pair, (STORED_PAIRS)
  std::uint8_t storedStore = 0;   // LD (...),pair
  std::uint8_t storedNamed = 0;   // names the pair or one of its halves
  std::uint8_t storedIndexes = 0;  // reads through the pair or adds it to HL
  bool pushNotAf = false;         // PUSH of another pair than AF
  bool movesHl = false;           // a block instruction that moves HL
  bool constantLoad = false;      // a load of a pair whose constant may be a routine (CONSTANT_LOADS)
  bool changesA = false;          // names A or AF, or changes A without naming it
};

// Whether the text holds "(name)": a read or write through the pair.
bool readsThrough(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find('('); at != std::string_view::npos; at = text.find('(', at + 1)) {
    if (text.substr(at + 1).starts_with(name) && text.substr(at + 1 + name.size()).starts_with(')')) return true;
  }
  return false;
}

// Whether the text is ADD HL,name (any ADD HL, when the pair is HL).
bool addsToHl(std::string_view text, std::string_view name) {
  constexpr std::string_view ADD_HL = "ADD\tHL,";
  return text.starts_with(ADD_HL) && (name == "HL" || text.substr(ADD_HL.size()).starts_with(name));
}

TextFacts factsOfText(const std::string& text) {
  TextFacts facts;
  const std::uint32_t named = namedRegisters(text);
  const bool blockMovesHl = movesHl(text);
  for (std::size_t i = 0; i < std::size(PAIRS); ++i) {
    const PairRow& pair = PAIRS[i];
    const auto bit = static_cast<std::uint8_t>(1u << i);
    if (startsWith(text, pair.jump)) facts.pairJump |= bit;
    if (startsWith(text, pair.push)) facts.pairPush |= bit;
    if (text == pair.exchange) facts.pairExchange |= bit;
    // A block instruction moves HL without naming it.
    if ((named & PAIR_REGISTERS[i]) != 0 || (i == 0 && blockMovesHl)) facts.pairTouch |= bit;
    if (startsWith(text, pair.load)) facts.pairLoad |= bit;
  }
  for (std::size_t i = 0; i < std::size(STORED_PAIRS); ++i) {
    const StoredPair& pair = STORED_PAIRS[i];
    const auto bit = static_cast<std::uint8_t>(1u << i);
    if (startsWith(text, pair.load)) facts.storedLoad |= bit;
    const std::string_view store = pair.store;
    if (startsWith(text, "LD\t(") && text.size() > store.size() && std::string_view(text).ends_with(store)) {
      facts.storedStore |= bit;
    }
    if ((named & STORED_REGISTERS[i]) != 0) facts.storedNamed |= bit;
    if (readsThrough(text, pair.names[0]) || addsToHl(text, pair.names[0])) facts.storedIndexes |= bit;
  }
  facts.pushNotAf = startsWith(text, "PUSH\t") && !startsWith(text, "PUSH\tAF");
  for (const char* prefix : CONSTANT_LOADS) facts.constantLoad = facts.constantLoad || startsWith(text, prefix);
  facts.movesHl = blockMovesHl;
  const std::string mnemonic = text.substr(0, text.find('\t'));
  facts.changesA = (named & ACCUMULATOR_REGISTERS) != 0;
  for (const char* changes : ACCUMULATOR_MNEMONICS) facts.changesA = facts.changesA || mnemonic == changes;
  return facts;
}

// Where the facts of an instruction are kept: a slot for each opcode row,
// each CB operation byte (plain, behind DD, behind FD) and one for the
// forms without text.
constexpr const OpcodeTable* FACT_TABLES[] = {&MAIN_OPCODES, &DD_OPCODES, &FD_OPCODES, &ED_OPCODES};
constexpr std::size_t FACT_ROWS = 256;
constexpr std::size_t FACT_CB = std::size(FACT_TABLES) * FACT_ROWS;
constexpr std::size_t FACT_INDEXED_CB = FACT_CB + 256;
constexpr std::size_t FACT_NO_TEXT = FACT_INDEXED_CB + 2 * 256;
constexpr std::size_t FACT_SLOTS = FACT_NO_TEXT + 1;
constexpr std::size_t NO_SLOT = SIZE_MAX;

std::size_t factSlot(const Instruction& in) {
  switch (in.form) {
    case FORM_ROW: {
      // The prefix tells the table (the main one has no rows for them).
      const std::uint8_t b0 = in.bytes[0];
      const std::size_t t = b0 == INDEX_PREFIXES[0] ? 1 : b0 == INDEX_PREFIXES[1] ? 2 : b0 == ED_PREFIX ? 3 : 0;
      const std::span<const OpcodeEntry> rows = FACT_TABLES[t]->rows;
      if (in.row >= rows.data() && in.row < rows.data() + rows.size() &&
          static_cast<std::size_t>(in.row - rows.data()) < FACT_ROWS) {
        return t * FACT_ROWS + static_cast<std::size_t>(in.row - rows.data());
      }
      return NO_SLOT;
    }
    case FORM_CB:
      return FACT_CB + in.bytes[1];
    case FORM_INDEXED_CB:
      return FACT_INDEXED_CB + (in.bytes[0] == INDEX_PREFIXES[1] ? 256 : 0) + in.bytes[3];
    default:
      return FACT_NO_TEXT;
  }
}

// What the walks read of a decoded instruction, packed small: the tracer
// keeps one for every offset it decodes.
struct Step {
  static constexpr std::uint8_t FALLS_THROUGH = 1;
  static constexpr std::uint8_t HAS_TARGET = 2;
  static constexpr std::uint8_t HAS_REFERENCE = 4;
  static constexpr std::uint8_t PLACEABLE = 8;  // an instruction with a row, as the trace places them
  static constexpr std::uint8_t MNEMONIC_REFERENCE = 16;
  std::uint16_t target;            // the static target of a jump, call or restart
  std::uint16_t referenceAddress;  // the address operand (16 bits, as decoded)
  std::uint8_t length;
  std::uint8_t kind;               // FlowKind
  std::uint8_t flags;
  bool fallsThrough() const { return (flags & FALLS_THROUGH) != 0; }
  bool hasTarget() const { return (flags & HAS_TARGET) != 0; }
  bool hasReference() const { return (flags & HAS_REFERENCE) != 0; }
  bool placeable() const { return (flags & PLACEABLE) != 0; }
  bool referenceInMnemonic() const { return (flags & MNEMONIC_REFERENCE) != 0; }
};
constexpr std::uint16_t NO_FACT_SLOT = 0xFFFF;

// A step as the decoder would make it from the whole instruction.
Step stepOf(const Instruction& in) {
  Step step;
  step.target = in.flow.target;
  step.referenceAddress = static_cast<std::uint16_t>(in.reference.address);
  step.length = in.length;
  step.kind = in.flow.kind;
  const bool placeable =
      in.form != FORM_NO_ROW && in.form != FORM_ED_NO_ROW && !(in.row != nullptr && in.row->kind == KIND_NO_ROW);
  step.flags = static_cast<std::uint8_t>((in.flow.fallsThrough ? Step::FALLS_THROUGH : 0) |
                                         (in.flow.hasTarget ? Step::HAS_TARGET : 0) |
                                         (in.hasReference ? Step::HAS_REFERENCE : 0) | (placeable ? Step::PLACEABLE : 0) |
                                         (in.referenceInMnemonic() ? Step::MNEMONIC_REFERENCE : 0));
  return step;
}

// What decoding tells a step of an opcode whatever its operand bytes: all
// but the address operand and the target, and how those two are formed.
// It is taken from the decoder the first time the opcode is met, so that
// the opcodes met again cost a table look-up.
struct StepShape {
  enum Address : std::uint8_t { NO_ADDRESS, WORD_ADDRESS, RELATIVE_ADDRESS };
  enum Target : std::uint8_t { NO_TARGET, TARGET_REFERENCE, TARGET_RESTART };
  Step step;                    // target and address operand zero
  bool known = false;
  std::uint16_t factSlot = 0;   // where the facts of its text are kept (not for the CB forms)
  std::uint8_t operand = 1;     // the first operand byte: 1, or 2 behind a prefix
  Address address = NO_ADDRESS;
  Target target = NO_TARGET;
};

// One shape for each unprefixed opcode with a row, for CB, for DD CB and
// FD CB, and for each second byte behind DD, FD and ED.
constexpr std::size_t SHAPE_CB = 256;
constexpr std::size_t SHAPE_INDEXED_CB = SHAPE_CB + 1;
constexpr std::size_t SHAPE_PREFIXED = SHAPE_INDEXED_CB + 2;
constexpr std::size_t SHAPES = SHAPE_PREFIXED + 3 * 256;
constexpr std::size_t NO_SHAPE = SIZE_MAX;
constexpr std::uint8_t CB_PREFIX = 0xCB;

// The shape a window falls under, the way the decoder picks its table.
std::size_t shapeKey(const std::array<std::uint8_t, 4>& window) {
  const std::uint8_t b0 = window[0];
  const std::uint8_t b1 = window[1];
  if (findOpcode(MAIN_OPCODES, b0) != nullptr) return b0;
  if (b0 == CB_PREFIX) return SHAPE_CB;
  const bool indexed = b0 == INDEX_PREFIXES[0] || b0 == INDEX_PREFIXES[1];
  if (indexed && b1 == CB_PREFIX) return SHAPE_INDEXED_CB + (b0 == INDEX_PREFIXES[1] ? 1 : 0);
  if (b0 == INDEX_PREFIXES[0]) return SHAPE_PREFIXED + b1;
  if (b0 == INDEX_PREFIXES[1]) return SHAPE_PREFIXED + 256 + b1;
  if (b0 == ED_PREFIX) return SHAPE_PREFIXED + 512 + b1;
  return NO_SHAPE;
}

StepShape shapeOf(const Instruction& in) {
  StepShape shape;
  shape.known = true;
  shape.step = stepOf(in);
  shape.step.target = 0;
  shape.step.referenceAddress = 0;
  const std::size_t slot = factSlot(in);
  shape.factSlot = static_cast<std::uint16_t>(slot == NO_SLOT ? NO_FACT_SLOT : slot);
  const bool prefixed = findOpcode(MAIN_OPCODES, in.bytes[0]) == nullptr;
  shape.operand = prefixed ? 2 : 1;
  if (in.form == FORM_ROW && in.hasReference) {
    shape.address = in.row->kind == KIND_RELATIVE ? StepShape::RELATIVE_ADDRESS : StepShape::WORD_ADDRESS;
  }
  if (in.flow.hasTarget) {
    shape.target = in.flow.kind == FLOW_RESTART ? StepShape::TARGET_RESTART : StepShape::TARGET_REFERENCE;
  }
  return shape;
}

// The step of the window at the address under its shape.
Step stepFrom(const StepShape& shape, const std::array<std::uint8_t, 4>& window, std::uint32_t address) {
  Step step = shape.step;
  const std::uint8_t first = window[shape.operand];
  const std::uint8_t second = window[shape.operand + 1];
  if (shape.address == StepShape::WORD_ADDRESS) {
    step.referenceAddress = static_cast<std::uint16_t>(first + 256u * second);
  } else if (shape.address == StepShape::RELATIVE_ADDRESS) {
    step.referenceAddress =
        static_cast<std::uint16_t>((address + 2 + static_cast<std::uint32_t>(static_cast<std::int8_t>(first))) & 0xFFFFu);
  }
  if (shape.target == StepShape::TARGET_REFERENCE) step.target = step.referenceAddress;
  if (shape.target == StepShape::TARGET_RESTART) step.target = static_cast<std::uint16_t>(window[0] & 0x38);
  return step;
}

static_assert(FACT_SLOTS < NO_FACT_SLOT);

class Tracer {
 public:
  Tracer(const std::vector<std::uint8_t>& bytes, std::uint32_t start, const std::vector<bool>& declared)
      : bytes_(bytes), start_(start), marks_(bytes.size() + 1, 0), roles_(bytes.size(), ROLE_DATA),
        patched_(bytes.size(), false), rowsRead_(bytes.size(), false),
        walkBudget_(WALK_BUDGET_BASE + WALK_BUDGET_PER_BYTE * bytes.size()), steps_(new Step[bytes.size()]),
        decodedHere_(bytes.size(), 0), facts_(FACT_SLOTS), factsKnown_(FACT_SLOTS, 0) {
    const std::size_t declaredSize = std::min(declared.size(), bytes.size());
    for (auto it = std::find(declared.begin(), declared.begin() + static_cast<std::ptrdiff_t>(declaredSize), true);
         it != declared.begin() + static_cast<std::ptrdiff_t>(declaredSize);
         it = std::find(it + 1, declared.begin() + static_cast<std::ptrdiff_t>(declaredSize), true)) {
      marks_[static_cast<std::size_t>(it - declared.begin())] = MARK_DECLARED;
    }
    // At most one claim a byte: reserved once, the list never moves (and
    // touches only the memory it fills).
    claimed_.reserve(bytes.size());
  }

  FlowTrace run(const std::vector<std::uint32_t>& entries, const std::vector<FoundEntry>& named);

 private:
  enum Attempt : std::uint8_t { UNTRIED, ACCEPTED, REFUSED, TAKEN_BACK };

  bool holds(std::uint32_t address) const { return address >= start_ && address - start_ < bytes_.size(); }
  // Declared data, and the words of a table of routine addresses the trace
  // has read: no instruction covers them.
  bool declaredAt(std::size_t offset) const { return (marks_[offset] & MARK_DECLARED) != 0; }
  bool blocked(std::size_t offset) const { return (marks_[offset] & (MARK_DECLARED | MARK_TABLE_WORD)) != 0; }
  bool marked(std::size_t offset, std::uint8_t mark) const { return (marks_[offset] & mark) != 0; }
  Attempt tried(std::size_t offset) const { return static_cast<Attempt>(marks_[offset] >> ATTEMPT_SHIFT); }
  void setTried(std::size_t offset, Attempt attempt) {
    marks_[offset] = static_cast<std::uint8_t>((marks_[offset] & ((1u << ATTEMPT_SHIFT) - 1)) | attempt << ATTEMPT_SHIFT);
  }
  void holdWord(std::size_t offset) {
    marks_[offset] |= MARK_TABLE_WORD;
    marks_[offset + 1] |= MARK_TABLE_WORD;
  }
  // The instruction at the offset, decoded once and kept as a step: the
  // walks ask for the same instructions many times.
  const Step& decodeAt(std::size_t offset) const {
    ++decoded_;
    return decodedHere_[offset] ? steps_[offset] : decodeFresh(offset);
  }
  const Step& decodeFresh(std::size_t offset) const;
  // The whole instruction, for the few looks that need its text.
  Instruction instructionAt(std::size_t offset) const;
  // The four bytes from the offset, FFH past the end.
  std::array<std::uint8_t, 4> windowAt(std::size_t offset) const;
  TextFacts factsAt(std::size_t offset) const;
  std::size_t factSlotAt(std::size_t offset) const;
  // Whether the instruction at the offset can be placed: a row, all its bytes
  // inside the image, free and outside declared data.
  bool fits(std::size_t offset, const Step& in) const;
  void claim(std::size_t offset, const Step& in);
  // Follows every path from the offset. A tentative walk fails on the first
  // implausible step and then undoes everything it claimed.
  bool follow(std::size_t offset, bool tentative, bool strict = false);
  bool tryCandidate(std::uint32_t address, EntryKind kind, std::uint32_t from, bool strict = false,
                    bool textAllowed = false);
  bool tryUntried(std::size_t offset, EntryKind kind, std::uint32_t from, bool strict, bool textAllowed);
  void noteTransfer(const Step& in);
  void examineConstant(std::size_t offset, const Step& in);
  void sweepDataWords();
  void sweepNameTables();
  std::size_t wordBehindName(std::size_t at) const;
  bool tryWords(const std::vector<std::size_t>& words, EntryKind kind);
  void examineLoad(std::size_t offset);
  void readTable(std::uint32_t address, EntryKind kind = ENTRY_WORD_TABLE, std::uint32_t limit = TABLE_LIMIT);
  void readJumpRows(std::uint32_t address, std::uint32_t from, EntryKind kind = ENTRY_JUMP_ROW);
  // What the straight line from `at` does with the pair: whether an
  // indirect jump uses it, and whether it (or the pushed pair) changed first.
  struct Dispatch {
    bool used = false;
    bool changed = false;
  };
  Dispatch dispatchAfter(std::size_t at, const PairRow& pair) const;
  bool indexesOrReads(std::size_t at, const TextFacts& loadFacts) const;
  void examineStoredConstant(std::size_t offset, const TextFacts& loadFacts, std::uint32_t value);
  void storeToVariable(std::uint32_t variable, std::uint32_t value, std::uint32_t from);
  void dispatchVariable(std::uint32_t variable);
  void examineInterruptBase(std::size_t offset);
  void examinePatchedJump(std::size_t offset, const Step& in);
  void readPatchedRows(std::size_t jump);
  void claimEpilogues();
  void noteInlineEntries();
  // Zero when not worked out yet (a plain byte, so that the table of them
  // is made zero at once).
  struct Consumer {
    std::uint8_t worked : 1;
    std::uint8_t terminated : 1;
    std::uint8_t count : 6;  // at most one a step of CONSUMER_WINDOW
  };
  bool takesReturnAddress(std::size_t offset) const;
  Consumer consumerAt(std::size_t offset);
  std::size_t inlineLength(std::size_t target, std::size_t after);
  std::vector<Consumer> consumers_;
  bool jumpAt(std::size_t offset) const;
  void findJumpVectors();

  const std::vector<std::uint8_t>& bytes_;
  std::uint32_t start_;
  // What the trace knows of each byte besides its role, a bit each (one byte
  // more than the image, for a table word at its end).
  static constexpr std::uint8_t MARK_DECLARED = 1;    // declared data
  static constexpr std::uint8_t MARK_TABLE_WORD = 2;  // a word of a table of routine addresses read
  static constexpr std::uint8_t MARK_REFERENCED = 4;  // a traced instruction names the address
  static constexpr std::uint8_t MARK_READ = 8;        // ... as the address of a load or store
  static constexpr std::uint8_t MARK_ALIGNED = 16;    // see aligned_
  static constexpr std::uint8_t MARK_THIS_WALK = 32;  // claimed by the walk under way
  static constexpr int ATTEMPT_SHIFT = 6;             // the top two bits: the Attempt at the byte
  std::vector<std::uint8_t> marks_;
  std::vector<ByteRole> roles_;
  std::vector<std::uint32_t> claimed_;  // instruction starts in claim order
  // Variables (in the image or not) that traced code loads a pair from and
  // jumps through unchanged, and the constants stored to them.
  struct Variable {
    bool dispatched = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stored;  // value, the load that gave it
  };
  std::map<std::uint32_t, Variable> variables_;
  std::vector<bool> patched_;  // a traced LD (nn),A writes the byte
  std::vector<bool> rowsRead_;  // a patched JR whose rows were read
  mutable std::uint64_t decoded_ = 0;  // instructions looked at, kept or not
  std::uint64_t walked_ = 0;  // instructions the candidate walks took
  std::uint64_t walkBudget_ = 0;
  // Whether the traced code jumps through an address it holds (JP (HL),
  // JP (IX), JP (IY), as compilers call routine pointers): only then are
  // address constants and words in data taken for routines.
  bool indirect_ = false;
  // Whether the instruction starts of a straight decoding of each unreached
  // run of bytes from its first byte are marked (MARK_ALIGNED), which is done
  // when the first weak candidate is tried: real routines there start on
  // them, stray words mostly do not.
  bool aligned_ = false;
  std::vector<std::uint8_t> printable_;
  void alignUnreached();
  bool isText(std::size_t offset) const;
  enum Lead : std::uint8_t { LEAD_NONE, LEAD_TEXT, LEAD_PLAIN };
  Lead leadOf(std::size_t at) const;
  void undoClaims(std::size_t mark);
  bool tryRow(std::size_t first, std::size_t stride, int count);
  void claimSandwichedCode();
  bool isTextAt(std::size_t offset) const;
  int immediateByte(std::size_t offset, const Step& in) const;
  void examineBytePair(std::size_t offset, const Step& in);
  FlowTrace result_;
  // Room for a step at each offset, filled when it is first decoded
  // (decodedHere_) and left untouched before: the memory a run never looks
  // at costs it nothing.
  mutable std::unique_ptr<Step[]> steps_;
  static constexpr std::uint8_t DECODED = 1;
  mutable std::vector<std::uint8_t> decodedHere_;
  mutable std::vector<StepShape> shapes_ = std::vector<StepShape>(SHAPES);
  mutable std::vector<TextFacts> facts_;
  mutable std::vector<std::uint8_t> factsKnown_;
  // Scratch of the walks, kept between them so that a walk allocates nothing.
  std::vector<std::size_t> pending_;
  std::vector<std::size_t> line_;
  std::vector<std::size_t> rowWords_;
  std::vector<std::size_t> acceptedScratch_;
  std::vector<std::pair<std::size_t, std::size_t>> passedScratch_;
};

std::array<std::uint8_t, 4> Tracer::windowAt(std::size_t offset) const {
  std::array<std::uint8_t, 4> window;
  if (offset + window.size() <= bytes_.size()) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), window.size(), window.begin());
  } else {
    window.fill(0xFF);
    for (std::size_t i = 0; i < window.size() && offset + i < bytes_.size(); ++i) window[i] = bytes_[offset + i];
  }
  return window;
}

Instruction Tracer::instructionAt(std::size_t offset) const {
  ++decoded_;
  return decodeInstruction(windowAt(offset), start_ + static_cast<std::uint32_t>(offset));
}

const Step& Tracer::decodeFresh(std::size_t offset) const {
  const std::array<std::uint8_t, 4> window = windowAt(offset);
  const std::uint32_t address = start_ + static_cast<std::uint32_t>(offset);
  const std::size_t key = shapeKey(window);
  Step step;
  if (key == NO_SHAPE) {
    step = stepOf(decodeInstruction(window, address));
  } else {
    StepShape& shape = shapes_[key];
    if (!shape.known) shape = shapeOf(decodeInstruction(window, address));
    step = stepFrom(shape, window, address);
  }
  std::memcpy(&steps_[offset], &step, sizeof step);  // one move, not a field at a time
  decodedHere_[offset] = DECODED;
  return steps_[offset];
}

// The facts slot of the instruction at the offset: its shape's, or for the
// CB forms the operation byte's.
std::size_t Tracer::factSlotAt(std::size_t offset) const {
  const std::array<std::uint8_t, 4> window = windowAt(offset);
  const std::size_t key = shapeKey(window);
  if (key == SHAPE_CB) return FACT_CB + window[1];
  if (key == SHAPE_INDEXED_CB || key == SHAPE_INDEXED_CB + 1) {
    return FACT_INDEXED_CB + (key == SHAPE_INDEXED_CB + 1 ? 256 : 0) + window[3];
  }
  if (key != NO_SHAPE && shapes_[key].known) return shapes_[key].factSlot;
  const std::size_t slot = factSlot(instructionAt(offset));
  --decoded_;
  return slot == NO_SLOT ? NO_FACT_SLOT : slot;
}

TextFacts Tracer::factsAt(std::size_t offset) const {
  decodeAt(offset);  // so that its shape is known
  --decoded_;  // the look the caller already made
  const std::size_t slot = factSlotAt(offset);
  if (slot == NO_FACT_SLOT) return factsOfText(fullText(instructionAt(offset)));  // a row outside the tables
  if (!factsKnown_[slot]) {
    facts_[slot] = factsOfText(fullText(instructionAt(offset)));
    --decoded_;
    factsKnown_[slot] = 1;
  }
  return facts_[slot];
}

inline bool Tracer::fits(std::size_t offset, const Step& in) const {
  if (!in.placeable()) return false;
  if (offset + in.length > bytes_.size()) return false;
  for (std::size_t i = offset; i < offset + in.length; ++i) {
    if (roles_[i] != ROLE_DATA || blocked(i)) return false;
  }
  return true;
}

inline void Tracer::claim(std::size_t offset, const Step& in) {
  roles_[offset] = ROLE_START;
  for (std::size_t i = 1; i < in.length; ++i) roles_[offset + i] = ROLE_INSIDE;
  claimed_.push_back(static_cast<std::uint32_t>(offset));
}

// A strict walk (a candidate with weak evidence: an address constant, a
// word in data) also fails where it falls through into code known before
// it, as text in front of a routine does, on NOP and RST 38H, the fill
// bytes of data, and on a jump or call out of the image.
bool Tracer::follow(std::size_t offset, bool tentative, bool strict) {
  const std::size_t mark = claimed_.size();
  std::vector<std::size_t>& pending = pending_;
  pending.assign(1, offset);
  // The straight line being walked; when it fails, every start on it is
  // refused, so that no later attempt walks it again (linear time).
  std::vector<std::size_t>& line = line_;
  line.clear();
  bool ok = true;
  while (ok && !pending.empty()) {
    std::size_t at = pending.back();
    pending.pop_back();
    line.clear();
    bool fell = false;
    for (;;) {
      if (tentative && at < bytes_.size() && tried(at) == REFUSED) {
        ok = false;
        break;
      }
      if (at >= bytes_.size()) {
        ok = !tentative;  // ran off the image's end
        break;
      }
      if (roles_[at] == ROLE_START) {  // joins known code
        if (strict && fell && !marked(at, MARK_THIS_WALK)) ok = false;
        break;
      }
      if (roles_[at] == ROLE_INSIDE || blocked(at)) {
        ok = !tentative;  // into an instruction or into declared data
        break;
      }
      const Step& in = decodeAt(at);
      if (!fits(at, in) || (strict && (bytes_[at] == NOP_OPCODE || bytes_[at] == RST38_OPCODE))) {
        ok = !tentative;
        break;
      }
      if (tentative && (claimed_.size() - mark >= CANDIDATE_LIMIT || walked_ >= walkBudget_)) {
        ok = false;
        break;
      }
      if (tentative) ++walked_;
      claim(at, in);
      // So that a strict walk can tell code it found itself from code known
      // before it; only a tentative walk can fail and refuse its line.
      if (strict) marks_[at] |= MARK_THIS_WALK;
      if (tentative) line.push_back(at);
      if (strict && in.hasTarget() && in.kind != FLOW_RESTART && !holds(in.target)) {
        ok = false;  // a routine known only from a weak hint stays inside the image
        break;
      }
      if (in.hasTarget() && holds(in.target)) {
        const std::size_t target = in.target - start_;
        if (tentative && roles_[target] == ROLE_INSIDE) {
          ok = false;
          break;
        }
        pending.push_back(target);
      }
      if (!in.fallsThrough()) break;
      at += in.length;
      // A routine that reads what follows its call returns behind it.
      if ((in.kind == FLOW_CALL || in.kind == FLOW_RESTART) && holds(in.target)) {
        at += inlineLength(in.target - start_, at);
      }
      fell = true;
    }
  }
  for (std::size_t i = mark; strict && i < claimed_.size(); ++i) {
    marks_[claimed_[i]] &= static_cast<std::uint8_t>(~MARK_THIS_WALK);
  }
  if (ok) return true;
  for (std::size_t at : line) setTried(at, REFUSED);
  undoClaims(mark);
  return false;
}

void Tracer::undoClaims(std::size_t mark) {
  for (std::size_t i = mark; i < claimed_.size(); ++i) {
    const std::size_t at = claimed_[i];
    roles_[at] = ROLE_DATA;
    for (std::size_t k = at + 1; k < bytes_.size() && roles_[k] == ROLE_INSIDE; ++k) roles_[k] = ROLE_DATA;
  }
  claimed_.resize(mark);
}

// Most candidates are known code or were tried before: that answer is
// looked at inline, the walk is made apart.
inline bool Tracer::tryCandidate(std::uint32_t address, EntryKind kind, std::uint32_t from, bool strict,
                                 bool textAllowed) {
  if (!holds(address)) return false;
  const std::size_t offset = address - start_;
  if (roles_[offset] == ROLE_START) return true;
  if (tried(offset) != UNTRIED) return tried(offset) == ACCEPTED;
  return tryUntried(offset, kind, from, strict, textAllowed);
}

bool Tracer::tryUntried(std::size_t offset, EntryKind kind, std::uint32_t from, bool strict, bool textAllowed) {
  const std::uint32_t address = start_ + static_cast<std::uint32_t>(offset);
  if (offset + 1 < bytes_.size() && bytes_[offset] == bytes_[offset + 1] &&
      (bytes_[offset] == NOP_OPCODE || bytes_[offset] == RST38_OPCODE)) {
    return false;  // a run of fill bytes never starts a routine
  }
  if (strict) {
    if (!aligned_) alignUnreached();
    if (!marked(offset, MARK_ALIGNED) || (!textAllowed && isText(offset))) return false;
  }
  const bool accepted = follow(offset, true, strict);
  setTried(offset, accepted ? ACCEPTED : REFUSED);
  if (accepted) {
    result_.indirectEntries.push_back(address);
    result_.found.push_back(FoundEntry{address, kind, from});
  }
  return accepted;
}

// A table of routine addresses: words that each lead to a plausible routine,
// up to the first that does not, to bytes that are code or that another
// instruction names (the next object), or to the limit.
void Tracer::readTable(std::uint32_t address, EntryKind kind, std::uint32_t limit) {
  if (!holds(address)) return;
  const std::size_t first = address - start_;
  std::uint32_t words = 0;
  for (std::size_t at = first; at + 1 < bytes_.size() && words < limit; at += 2) {
    if (roles_[at] != ROLE_DATA || roles_[at + 1] != ROLE_DATA || blocked(at) || blocked(at + 1)) break;
    if (at != first && (marked(at, MARK_REFERENCED) || marked(at + 1, MARK_REFERENCED))) break;
    const std::uint32_t target = bytes_[at] + 256u * bytes_[at + 1];
    if (!holds(target) || (target - start_ >= first && target - start_ <= at + 1)) break;
    if (!tryCandidate(target, kind, address)) break;
    holdWord(at);
    ++words;
  }
  if (words != 0) result_.tables.push_back(RoutineTable{address, words});
}

Tracer::Dispatch Tracer::dispatchAfter(std::size_t at, const PairRow& pair) const {
  Dispatch dispatch;
  const auto bit = static_cast<std::uint8_t>(1u << (&pair - PAIRS));
  for (int n = 0; n < DISPATCH_WINDOW && at < bytes_.size() && roles_[at] == ROLE_START; ++n) {
    const Step& in = decodeAt(at);
    const TextFacts facts = factsAt(at);
    if (facts.pairJump & bit) {
      dispatch.used = true;
      return dispatch;
    }
    const std::size_t next = at + in.length;
    const bool returnsNext =
        next < bytes_.size() && roles_[next] == ROLE_START && decodeAt(next).kind == FLOW_RETURN;
    // PUSH / RET jumps to the pushed address; another pair than the one
    // loaded was read from the table at the load. EX (SP),pair / RET jumps
    // to the pair and leaves its old value on the stack.
    if (returnsNext && facts.pushNotAf) {
      dispatch.used = true;
      dispatch.changed = dispatch.changed || !(facts.pairPush & bit);
      return dispatch;
    }
    if (returnsNext && (facts.pairExchange & bit)) {
      dispatch.used = true;
      return dispatch;
    }
    if (in.kind == FLOW_CALL && holds(in.target) && roles_[in.target - start_] == ROLE_START &&
        (factsAt(in.target - start_).pairJump & bit)) {
      dispatch.used = true;
      return dispatch;
    }
    if (facts.pairTouch & bit) dispatch.changed = true;
    if (in.kind == FLOW_JUMP && in.hasTarget() && holds(in.target)) {
      at = in.target - start_;
      continue;
    }
    if (!in.fallsThrough()) break;
    at = next;
  }
  return dispatch;
}

// LD HL,nn (or IX, IY) whose value a following JP (HL), PUSH HL / RET or
// EX (SP),HL / RET uses: the value is a routine when nothing changes the
// pair before the jump, else the base of a table of routine addresses.
// LD HL,(nn) used the same way makes nn a variable holding routines; the
// constants stored to it are routines.
inline void Tracer::examineLoad(std::size_t offset) {
  const Step& load = decodeAt(offset);
  examineInterruptBase(offset);
  examinePatchedJump(offset, load);
  if (!load.hasReference()) return;
  const TextFacts loadFacts = factsAt(offset);
  const PairRow* pair = nullptr;
  for (std::size_t i = 0; i < std::size(PAIRS); ++i) {
    if (loadFacts.pairLoad & (1u << i)) pair = &PAIRS[i];
  }
  if (load.referenceInMnemonic()) {
    if (pair == nullptr) return;
    const Dispatch dispatch = dispatchAfter(offset + load.length, *pair);
    if (dispatch.used && !dispatch.changed) dispatchVariable(load.referenceAddress);
    return;
  }
  examineStoredConstant(offset, loadFacts, load.referenceAddress);
  if (pair == nullptr || !holds(load.referenceAddress)) return;
  const Dispatch dispatch = dispatchAfter(offset + load.length, *pair);
  if (!dispatch.used) return;
  if (dispatch.changed) {
    const std::size_t base = load.referenceAddress - start_;
    if (bytes_[base] == JR_OPCODE || bytes_[base] == JP_OPCODE) {
      readJumpRows(load.referenceAddress, load.referenceAddress);
    } else {
      readTable(load.referenceAddress);
    }
  } else {
    tryCandidate(load.referenceAddress, ENTRY_LOADED_ADDRESS, start_ + static_cast<std::uint32_t>(offset));
  }
}

// LD rr,nn followed, before rr changes, by LD (v),rr: the constant is kept
// for the variable, and is a routine once the variable is jumped through.
void Tracer::examineStoredConstant(std::size_t offset, const TextFacts& loadFacts, std::uint32_t value) {
  std::size_t pair = NO_PAIR;
  for (std::size_t i = 0; i < std::size(STORED_PAIRS); ++i) {
    if (loadFacts.storedLoad & (1u << i)) pair = i;
  }
  if (pair == NO_PAIR || !holds(value)) return;
  const auto bit = static_cast<std::uint8_t>(1u << pair);
  const bool hl = STORED_PAIRS[pair].names[0] == std::string("HL");
  std::size_t at = offset + decodeAt(offset).length;
  for (int n = 0; n < DISPATCH_WINDOW && at < bytes_.size() && roles_[at] == ROLE_START; ++n) {
    const Step& in = decodeAt(at);
    const TextFacts facts = factsAt(at);
    if (in.hasReference() && in.referenceInMnemonic() && (facts.storedStore & bit)) {
      storeToVariable(in.referenceAddress, value, start_ + static_cast<std::uint32_t>(offset));
      return;
    }
    if ((facts.storedNamed & bit) || (hl && facts.movesHl) || in.kind != FLOW_PLAIN) {
      return;
    }
    at += in.length;
  }
}

void Tracer::storeToVariable(std::uint32_t variable, std::uint32_t value, std::uint32_t from) {
  Variable& known = variables_[variable];
  if (known.dispatched) {
    tryCandidate(value, ENTRY_STORED_ADDRESS, from);
  } else {
    known.stored.emplace_back(value, from);
  }
}

void Tracer::dispatchVariable(std::uint32_t variable) {
  Variable& known = variables_[variable];
  if (known.dispatched) return;
  known.dispatched = true;
  const auto stored = std::move(known.stored);
  known.stored.clear();
  for (const auto& [value, from] : stored) tryCandidate(value, ENTRY_STORED_ADDRESS, from);
}

// LD A,n followed, before A changes, by LD I,A: the IM 2 vector table is at
// n*256, and its words are the interrupt routines.
void Tracer::examineInterruptBase(std::size_t offset) {
  if (bytes_[offset] != LD_A_OPCODE || offset + 1 >= bytes_.size()) return;
  const std::uint32_t base = 256u * bytes_[offset + 1];
  std::size_t at = offset + 2;
  for (int n = 0; n < DISPATCH_WINDOW && at + 1 < bytes_.size() && roles_[at] == ROLE_START; ++n) {
    if (bytes_[at] == ED_PREFIX && bytes_[at + 1] == LD_I_A) {
      readTable(base, ENTRY_INTERRUPT_VECTOR, VECTOR_LIMIT);
      return;
    }
    const Step& in = decodeAt(at);
    if (factsAt(at).changesA || in.kind != FLOW_PLAIN) return;
    at += in.length;
  }
}

// A JR whose offset byte a traced LD (nn),A rewrites jumps to a row the
// program computes: the JR or JP rows at its written target are a table.
void Tracer::examinePatchedJump(std::size_t offset, const Step& in) {
  const std::uint8_t op = bytes_[offset];
  if (op == STORE_A_OPCODE && in.hasReference() && holds(in.referenceAddress)) {
    const std::size_t written = in.referenceAddress - start_;
    patched_[written] = true;
    if (written > 0 && roles_[written - 1] == ROLE_START) readPatchedRows(written - 1);
    return;
  }
  if (offset + 1 < bytes_.size() && patched_[offset + 1]) readPatchedRows(offset);
}

void Tracer::readPatchedRows(std::size_t jump) {
  const std::uint8_t op = bytes_[jump];
  if (rowsRead_[jump] || std::find(std::begin(JR_OPCODES), std::end(JR_OPCODES), op) == std::end(JR_OPCODES)) {
    return;
  }
  rowsRead_[jump] = true;
  const Step& in = decodeAt(jump);
  if (!in.hasTarget() || !holds(in.target)) return;
  const std::size_t target = in.target - start_;
  if (bytes_[target] == JR_OPCODE || bytes_[target] == JP_OPCODE) {
    readJumpRows(in.target, start_ + static_cast<std::uint32_t>(jump), ENTRY_PATCHED_ROW);
  }
}

// An unreached epilogue behind a jump to itself (a compiled routine that
// ends in an endless loop still restores its stack and returns): the
// instructions that restore the stack and the RET are code.
void Tracer::claimEpilogues() {
  const std::size_t known = claimed_.size();
  for (std::size_t i = 0; i < known; ++i) {
    const std::size_t offset = claimed_[i];
    if (bytes_[offset] != JR_OPCODE && bytes_[offset] != JP_OPCODE) continue;
    const Step& loop = decodeAt(offset);
    if (!loop.hasTarget() || loop.target != start_ + offset) continue;
    std::size_t at = offset + loop.length;
    std::vector<std::pair<std::size_t, Step>> run;
    for (int n = 0; n <= EPILOGUE_LIMIT && at < bytes_.size(); ++n) {
      const Step& in = decodeAt(at);
      if (!fits(at, in)) break;
      const std::uint8_t op = bytes_[at];
      const bool indexed = op == INDEX_PREFIXES[0] || op == INDEX_PREFIXES[1];
      const bool restores =
          indexed ? in.length == 2 && std::find(std::begin(EPILOGUE_INDEXED), std::end(EPILOGUE_INDEXED),
                                                bytes_[at + 1]) != std::end(EPILOGUE_INDEXED)
                  : std::find(std::begin(EPILOGUE_OPCODES), std::end(EPILOGUE_OPCODES), op) != std::end(EPILOGUE_OPCODES);
      if (op != RET_OPCODE && !restores) break;
      run.emplace_back(at, in);
      if (op == RET_OPCODE) {
        for (const auto& [place, instruction] : run) claim(place, instruction);
        break;
      }
      at += in.length;
    }
  }
}

// Where the trace went on behind data that a called routine reads after
// its CALL or RST: an entry, told by the routine that reads the data.
void Tracer::noteInlineEntries() {
  const std::size_t known = claimed_.size();
  for (std::size_t i = 0; i < known; ++i) {
    const std::size_t offset = claimed_[i];
    const Step& in = decodeAt(offset);
    if ((in.kind != FLOW_CALL && in.kind != FLOW_RESTART) || !holds(in.target)) continue;
    const std::size_t after = offset + in.length;
    const std::size_t length = inlineLength(in.target - start_, after);
    if (length == 0 || after + length >= bytes_.size() || roles_[after + length] != ROLE_START) continue;
    const std::uint32_t address = start_ + static_cast<std::uint32_t>(after + length);
    result_.indirectEntries.push_back(address);
    result_.found.push_back(FoundEntry{
        address, in.kind == FLOW_CALL ? ENTRY_INLINE_CALL : ENTRY_INLINE_RESTART, in.target});
  }
}

// What the routine at the offset does with the address its caller left on
// the stack, worked out once from its straight line: nothing, reads a fixed
// number of bytes behind the call, or reads up to a terminator.
Tracer::Consumer Tracer::consumerAt(std::size_t offset) {
  if (consumers_.empty()) consumers_.resize(bytes_.size());
  Consumer& known = consumers_[offset];
  if (known.worked) return known;
  known.worked = true;
  if (!takesReturnAddress(offset)) return known;
  std::size_t at = offset;
  int depth = 0;        // words pushed since the routine began
  const char* pair = nullptr;  // the pair that holds the return address
  int steps = 0;
  int advances = 0;
  bool loops = false;
  // Where the conditional jumps forward of the line lead: a loop that jumps
  // back unconditionally is left through one of them (JR Z,done ... JR loop).
  std::vector<std::size_t> exits;
  std::vector<std::size_t> walked;
  for (; steps < CONSUMER_WINDOW && at < bytes_.size(); ++steps) {
    walked.push_back(at);
    const Instruction in = instructionAt(at);
    if (in.form == FORM_NO_ROW || in.form == FORM_ED_NO_ROW) return known;
    const std::string text = fullText(in);
    if (!pair) {
      if (steps >= CONSUMER_START) return known;  // takes it at the start or not at all
      if (startsWith(text, "PUSH\t")) ++depth;
      if (startsWith(text, "POP\t")) {
        if (depth == 0) {
          if (startsWith(text, "POP\tAF")) return known;
          for (const ReturnPair& row : RETURN_PAIRS) {
            if (text == row.pop) pair = row.name;
          }
          if (!pair) return known;
        } else {
          --depth;
        }
      } else if (depth == 0 && text == "EX\t(SP),HL") {
        pair = "HL";
      }
    } else {
      for (const ReturnPair& row : RETURN_PAIRS) {
        if (std::string(row.name) == pair && text == row.inc) ++advances;
      }
      if (in.flow.kind == FLOW_CALL || (in.flow.hasTarget && in.flow.target <= start_ + at &&
                                         in.flow.kind == FLOW_CONDITIONAL_JUMP)) {
        loops = true;
      }
      const bool back = (std::string(pair) == "HL" && text == "EX\t(SP),HL") ||
                        text == std::string("PUSH\t") + pair || text == std::string("JP\t(") + pair + ")";
      if (back) {
        // Put back and returned to at once (RET, or JP (pair) itself, or a
        // tail jump), having moved past at least one byte.
        const std::size_t next = at + in.length;
        const bool returns = in.flow.kind == FLOW_INDIRECT_JUMP ||
                             (next < bytes_.size() && (bytes_[next] == RET_OPCODE || bytes_[next] == JP_OPCODE));
        if (!returns || advances == 0) return known;
        if (loops) {
          known.terminated = true;
        } else {
          known.count = static_cast<std::uint8_t>(advances);
        }
        return known;
      }
    }
    if (pair && in.flow.kind == FLOW_CONDITIONAL_JUMP && in.flow.hasTarget && in.flow.target > start_ + at &&
        holds(in.flow.target)) {
      exits.push_back(in.flow.target - start_);
    }
    if (in.flow.kind == FLOW_JUMP && in.flow.hasTarget && holds(in.flow.target)) {
      at = in.flow.target - start_;
      if (pair && std::find(walked.begin(), walked.end(), at) != walked.end()) {
        // Back into the line: the loop ends where a conditional jump leaves it.
        loops = true;
        while (!exits.empty() && std::find(walked.begin(), walked.end(), exits.front()) != walked.end()) {
          exits.erase(exits.begin());
        }
        if (exits.empty()) return known;
        at = exits.front();
        exits.erase(exits.begin());
      }
      continue;
    }
    if (!in.flow.fallsThrough || in.flow.kind == FLOW_RETURN) return known;
    at += in.length;
  }
  return known;
}

// Whether one of the first CONSUMER_START instructions of the straight
// line from the offset is POP or EX (SP),HL, read from the bytes: most
// routines take nothing from behind their call, and this spares them the
// closer look.
bool Tracer::takesReturnAddress(std::size_t offset) const {
  std::size_t at = offset;
  for (int n = 0; n < CONSUMER_START && at < bytes_.size(); ++n) {
    const std::uint8_t op = bytes_[at];
    const bool indexed = op == INDEX_PREFIXES[0] || op == INDEX_PREFIXES[1];
    const std::uint8_t code = indexed && at + 1 < bytes_.size() ? bytes_[at + 1] : op;
    if ((code & 0xCF) == 0xC1 || code == EX_SP_HL_OPCODE) return true;
    const Step& in = decodeAt(at);
    if (in.kind == FLOW_JUMP && in.hasTarget() && holds(in.target)) {
      at = in.target - start_;
      continue;
    }
    if (!in.fallsThrough() || in.length == 0) return false;
    at += in.length;
  }
  return false;
}

// How many bytes behind a call at `after` belong to the called routine at
// `target`: a zero-ended text, or a text whose last byte has bit 7 set, or
// a fixed count; 0 when the routine reads nothing there.
std::size_t Tracer::inlineLength(std::size_t target, std::size_t after) {
  const Consumer consumer = consumerAt(target);
  if (consumer.count > 0) {
    return after + consumer.count <= bytes_.size() ? consumer.count : 0;
  }
  if (!consumer.terminated) return 0;
  for (std::size_t at = after; at < bytes_.size() && at - after < TEXT_SCAN; ++at) {
    if (bytes_[at] == 0 || bytes_[at] >= 0x80) return at + 1 - after;
  }
  return 0;
}

// A table of JR e (or JP nn) rows that an indirect jump enters at a
// computed row: each row is a routine, up to the first that is not.
void Tracer::readJumpRows(std::uint32_t address, std::uint32_t from, EntryKind kind) {
  const std::size_t first = address - start_;
  const std::uint8_t opcode = bytes_[first];
  const std::size_t stride = opcode == JR_OPCODE ? JR_LENGTH : JP_LENGTH;
  std::uint32_t rows = 0;
  for (std::size_t at = first; at < bytes_.size() && bytes_[at] == opcode && rows < TABLE_LIMIT; at += stride) {
    if (!tryCandidate(start_ + static_cast<std::uint32_t>(at), kind, from)) break;
    ++rows;
  }
}

// An unreached JP nn whose target lies in the image.
bool Tracer::jumpAt(std::size_t offset) const {
  if (offset + JP_LENGTH > bytes_.size() || bytes_[offset] != JP_OPCODE) return false;
  for (std::size_t i = offset; i < offset + JP_LENGTH; ++i) {
    if (roles_[i] != ROLE_DATA) return false;
  }
  return holds(bytes_[offset + 1] + 256u * bytes_[offset + 2]);
}

// Rows of at least JUMP_ROW unreached JP instructions back to back: entry
// vectors that other programs call. Each one is a candidate routine.
void Tracer::findJumpVectors() {
  std::size_t at = 0;
  while (at < bytes_.size()) {
    // A row starts with JP: the bytes up to the next one are passed at once.
    const void* next = std::memchr(bytes_.data() + at, JP_OPCODE, bytes_.size() - at);
    if (next == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - bytes_.data());
    bool row = true;
    for (int k = 0; k < JUMP_ROW && row; ++k) row = jumpAt(at + k * JP_LENGTH);
    if (!row) {
      ++at;
      continue;
    }
    const std::uint32_t first = start_ + static_cast<std::uint32_t>(at);
    while (jumpAt(at) && tryCandidate(start_ + static_cast<std::uint32_t>(at), ENTRY_JUMP_VECTOR, first)) {
      at += JP_LENGTH;
    }
    ++at;
  }
}

void Tracer::noteTransfer(const Step& in) {
  if (in.kind == FLOW_INDIRECT_JUMP) indirect_ = true;
}

// LD rr,nn whose value is an unreached address in the image: a routine
// when the code there is plausible under the strict walk.
void Tracer::examineConstant(std::size_t offset, const Step& in) {
  examineBytePair(offset, in);
  if (!in.hasReference() || in.referenceInMnemonic() || !holds(in.referenceAddress)) return;
  if (in.hasTarget()) return;
  const TextFacts facts = factsAt(offset);
  // Index registers hold the bases of data; SP a stack.
  if (!facts.constantLoad) return;
  const std::size_t target = in.referenceAddress - start_;
  if (roles_[target] != ROLE_DATA || blocked(target) || marked(target, MARK_READ)) return;  // data the code reads
  if (indexesOrReads(offset + in.length, facts)) return;  // the base of an array
  tryCandidate(in.referenceAddress, ENTRY_ADDRESS_CONSTANT, start_ + static_cast<std::uint32_t>(offset), true);
}

void Tracer::alignUnreached() {
  // The printable characters from each byte on, counted from the end and
  // capped one short of TEXT_SCAN, so that telling text costs one look-up
  // (at the cap the byte behind tells: zero only when the run ends there).
  printable_.assign(bytes_.size(), 0);
  constexpr auto PRINTABLE = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = (b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r' || b == '\t';
    return table;
  }();
  std::size_t run = 0;  // printable bytes from i + 1 on, capped
  for (std::size_t i = bytes_.size(); i-- > 0;) {
    run = PRINTABLE[bytes_[i]] ? std::min<std::size_t>(run + 1, TEXT_SCAN - 1) : 0;
    printable_[i] = static_cast<std::uint8_t>(run);
  }
  aligned_ = true;
  std::size_t at = 0;
  while (at < bytes_.size()) {
    if (roles_[at] != ROLE_DATA || blocked(at)) {
      ++at;
      continue;
    }
    marks_[at] |= MARK_ALIGNED;
    const Step& in = decodeAt(at);
    at += in.length;
  }
}

// Text in front of the address: printable characters ended by a zero byte,
// as a compiler lays out a string.
bool Tracer::isTextAt(std::size_t offset) const {
  std::size_t at = offset;
  while (at < bytes_.size() && at - offset < TEXT_SCAN && bytes_[at] >= 0x20 && bytes_[at] < 0x7F) ++at;
  return at - offset >= TEXT_MINIMUM;
}

bool Tracer::isText(std::size_t offset) const {
  const std::size_t run = printable_[offset];
  const std::size_t end = offset + run;
  return run >= TEXT_MINIMUM && run < TEXT_SCAN && end < bytes_.size() && bytes_[end] == 0;
}

// The byte a load of an immediate byte (LD r,n, LD (HL),n, LD (IX+d),n)
// loads, or -1.
inline int Tracer::immediateByte(std::size_t offset, const Step& in) const {
  const std::uint8_t op = bytes_[offset];
  if ((op & 0xC7) == 0x06 && in.length == 2) return bytes_[offset + 1];
  if (op != INDEX_PREFIXES[0] && op != INDEX_PREFIXES[1]) return -1;
  const std::uint8_t second = bytes_[offset + 1];
  if (second == 0x36 && in.length == 4) return bytes_[offset + 3];
  if ((second == 0x26 || second == 0x2E) && in.length == 3) return bytes_[offset + 2];
  return -1;
}

// Whether the pair that `loadText` loads is, along the straight line from
// `at` and before anything else names it, added to HL (ADD HL,DE: an index
// into an array) or read through ((HL), (DE), (BC)): a data base, never a
// routine.
bool Tracer::indexesOrReads(std::size_t at, const TextFacts& loadFacts) const {
  std::size_t pair = NO_PAIR;
  for (std::size_t i = 0; i < std::size(STORED_PAIRS); ++i) {
    if (loadFacts.storedLoad & (1u << i)) pair = i;
  }
  if (pair == NO_PAIR) return false;
  const auto bit = static_cast<std::uint8_t>(1u << pair);
  for (int n = 0; n < DISPATCH_WINDOW && at < bytes_.size() && roles_[at] == ROLE_START; ++n) {
    const Step& in = decodeAt(at);
    const TextFacts facts = factsAt(at);
    if (facts.storedIndexes & bit) return true;
    if ((facts.storedNamed & bit) || in.kind != FLOW_PLAIN) return false;
    at += in.length;
  }
  return false;
}

// A routine address stored a byte at a time (LD (IY+0),low / LD (IY+1),high,
// or LD (HL),low / INC HL / LD (HL),high): the two immediate bytes within
// BYTE_PAIR_WINDOW instructions make an address constant.
void Tracer::examineBytePair(std::size_t offset, const Step& in) {
  const int low = immediateByte(offset, in);
  if (low < 0) return;
  std::size_t at = offset + in.length;
  for (int n = 0; n < BYTE_PAIR_WINDOW && at < bytes_.size() && roles_[at] == ROLE_START; ++n) {
    const Step& next = decodeAt(at);
    const int high = immediateByte(at, next);
    if (high >= 0) {
      const std::uint32_t word = static_cast<std::uint32_t>(low + 256 * high);
      if (holds(word) && roles_[word - start_] == ROLE_DATA && !blocked(word - start_)) {
        tryCandidate(word, ENTRY_ADDRESS_CONSTANT, start_ + static_cast<std::uint32_t>(offset), true);
      }
      return;
    }
    if (!next.fallsThrough() || next.kind != FLOW_PLAIN) return;
    at += next.length;
  }
}

// Whether the unreached word at the offset could name a routine: known
// code, or an unreached address where a straight decoding starts that is
// neither fill nor text (LEAD_PLAIN), or that only reads as text
// (LEAD_TEXT: a routine where text is allowed).
inline Tracer::Lead Tracer::leadOf(std::size_t at) const {
  if (at + 1 >= bytes_.size()) return LEAD_NONE;
  // A word of a table already read still counts, so that a row can grow
  // over it.
  if (roles_[at] != ROLE_DATA || roles_[at + 1] != ROLE_DATA || declaredAt(at) || declaredAt(at + 1)) {
    return LEAD_NONE;
  }
  const std::uint32_t word = bytes_[at] + 256u * bytes_[at + 1];
  if (!holds(word)) return LEAD_NONE;
  const std::size_t target = word - start_;
  if (roles_[target] == ROLE_START) return LEAD_PLAIN;
  // An unreached address that traced code names was already judged as that
  // name (an address constant refused, or data the code reads).
  if (marked(target, MARK_REFERENCED)) return LEAD_NONE;
  if (roles_[target] != ROLE_DATA || blocked(target) || !marked(target, MARK_ALIGNED)) return LEAD_NONE;
  if (target + 1 < bytes_.size() && bytes_[target] == bytes_[target + 1] &&
      (bytes_[target] == NOP_OPCODE || bytes_[target] == RST38_OPCODE)) {
    return LEAD_NONE;
  }
  return isText(target) ? LEAD_TEXT : LEAD_PLAIN;
}

// Words in unreached bytes that stand in a table: at least TABLE_ROW words
// at one stride (an array of routine addresses or of structures holding
// one) that each could name a routine. Each is a candidate under the
// strict walk. A routine whose first bytes read as text (LD C,L / LD B,H /
// LD HL,0 is "MD!" and a zero) may stand in a row whose other words lead
// to at least TABLE_ROW routines that do not.
void Tracer::sweepDataWords() {
  if (!aligned_) alignUnreached();
  // Each word that leads to an unreached address is tried once a stride,
  // in the row of words around it (TABLE_ROW - 1 each way at most), so a
  // long table costs each word a bounded number of looks.
  for (std::size_t at = 0; at + 1 < bytes_.size(); ++at) {
    if (roles_[at] != ROLE_DATA || leadOf(at) != LEAD_PLAIN) continue;  // code never leads
    const std::size_t target = bytes_[at] + 256u * bytes_[at + 1] - start_;
    if (roles_[target] == ROLE_START) continue;
    for (std::size_t stride = 2; stride <= STRIDE_LIMIT; ++stride) {
      int plain = 1;  // words of the row whose routine does not read as text
      auto member = [&](std::size_t word) {
        const Lead lead = leadOf(word);
        plain += lead == LEAD_PLAIN ? 1 : 0;
        return lead != LEAD_NONE;
      };
      int before = 0;
      while (before < TABLE_ROW - 1 && at >= (before + 1) * stride && member(at - (before + 1) * stride)) ++before;
      int after = 0;
      while (after < TABLE_ROW - 1 && member(at + (after + 1) * stride)) ++after;
      if (plain < TABLE_ROW) continue;
      if (tryRow(at - before * stride, stride, before + 1 + after)) break;
    }
  }
}

// A row of `count` words at one stride from `first`: all of them must lead
// to routines that pass the strict walk, or none of them is kept.
bool Tracer::tryRow(std::size_t first, std::size_t stride, int count) {
  std::vector<std::size_t>& words = rowWords_;
  words.clear();
  for (int n = 0; n < count; ++n) words.push_back(first + n * stride);
  return tryWords(words, ENTRY_DATA_WORD);
}

// The words at the offsets: all of them must lead to routines that pass the
// strict walk, or none of them is kept.
bool Tracer::tryWords(const std::vector<std::size_t>& words, EntryKind kind) {
  const std::size_t mark = claimed_.size();
  const std::size_t foundMark = result_.found.size();
  std::vector<std::size_t>& accepted = acceptedScratch_;
  accepted.clear();
  // Routines an earlier row found and took back: they passed, and are
  // walked again only when this row stands, so that no routine is walked
  // more than twice however many rows name it.
  std::vector<std::pair<std::size_t, std::size_t>>& passed = passedScratch_;
  passed.clear();
  for (std::size_t at : words) {
    const std::uint32_t word = bytes_[at] + 256u * bytes_[at + 1];
    const std::size_t target = word - start_;
    if (tried(target) == TAKEN_BACK) {
      passed.emplace_back(at, target);
      continue;
    }
    const bool known = roles_[target] == ROLE_START;
    if (!tryCandidate(word, kind, start_ + static_cast<std::uint32_t>(at), true, true)) {
      // What the row found so far is taken back; its routines may be
      // found again by another row.
      undoClaims(mark);
      for (std::size_t t : accepted) setTried(t, TAKEN_BACK);
      result_.found.resize(foundMark);
      result_.indirectEntries.resize(result_.indirectEntries.size() - accepted.size());
      return false;
    }
    if (!known) accepted.push_back(target);
  }
  for (const auto& [word, target] : passed) {
    setTried(target, UNTRIED);
    tryCandidate(start_ + static_cast<std::uint32_t>(target), kind, start_ + static_cast<std::uint32_t>(word), true,
                 true);
  }
  return true;
}

// The offset of the word behind a name that starts at `at` in unreached
// bytes, or NO_WORD.
std::size_t Tracer::wordBehindName(std::size_t at) const {
  auto printable = [](std::uint8_t b) { return b >= 0x20 && b < 0x7F; };
  for (std::size_t i = at; i < bytes_.size() && i - at < NAME_LIMIT; ++i) {
    if (roles_[i] != ROLE_DATA || blocked(i)) return NO_WORD;
    const std::uint8_t b = bytes_[i];
    if (printable(b)) continue;
    const std::size_t letters = i - at + (b == 0 ? 0 : 1);
    const bool ends = b == 0 || ((b & LAST_LETTER_BIT) != 0 && printable(b & ~LAST_LETTER_BIT));
    return ends && letters >= NAME_MINIMUM ? i + 1 : NO_WORD;
  }
  return NO_WORD;
}

// Tables of names and routine addresses in unreached bytes: at least
// TABLE_ROW records back to back, each a name and a word behind it that
// leads to a routine under the strict walk; all or none of a table's
// routines are kept. A failed table is passed over whole, so every byte
// starts a bounded look.
void Tracer::sweepNameTables() {
  if (!aligned_) alignUnreached();
  std::size_t at = 0;
  std::vector<std::size_t> words;
  while (at < bytes_.size()) {
    // A name starts with a printable byte in unreached bytes.
    if (roles_[at] != ROLE_DATA || bytes_[at] < 0x20 || bytes_[at] >= 0x7F) {
      ++at;
      continue;
    }
    words.clear();
    std::size_t pos = at;
    for (;;) {
      const std::size_t word = wordBehindName(pos);
      if (word == NO_WORD || leadOf(word) == LEAD_NONE) break;
      words.push_back(word);
      pos = word + 2;
    }
    if (words.size() < static_cast<std::size_t>(TABLE_ROW)) {
      ++at;
      continue;
    }
    tryWords(words, ENTRY_NAME_TABLE);
    at = pos;
  }
}

// Unreached bytes between two pieces of code that decode, from their first
// byte, into instructions that end exactly where the code behind them
// starts, the last one never falling through: code that no path reaches
// (a routine nothing calls, an epilogue behind an endless loop), which a
// tracer should not lose to a linear listing. Text, fill, NOP and RST 38H
// keep such a run data.
void Tracer::claimSandwichedCode() {
  std::size_t at = 1;
  while (at < bytes_.size()) {
    // Behind code, or behind bytes that are not the trace's (a gap, a
    // declared area).
    if (roles_[at] != ROLE_DATA || blocked(at) || (roles_[at - 1] == ROLE_DATA && !blocked(at - 1))) {
      ++at;
      continue;
    }
    const std::size_t first = at;
    std::size_t end = first;
    while (end < bytes_.size() && roles_[end] == ROLE_DATA && !blocked(end)) ++end;
    if (end >= bytes_.size() || roles_[end] != ROLE_START || isTextAt(first)) {
      at = end;
      continue;
    }
    std::vector<std::pair<std::size_t, Step>> run;
    std::size_t pos = first;
    bool ok = true;
    bool last = false;
    while (ok && pos < end) {
      const Step& in = decodeAt(pos);
      ok = fits(pos, in) && bytes_[pos] != NOP_OPCODE && bytes_[pos] != RST38_OPCODE && pos + in.length <= end;
      if (!ok) break;
      if (in.hasTarget() && holds(in.target)) {
        const std::size_t target = in.target - start_;
        ok = target >= first && target < end ? true : roles_[target] == ROLE_START;
      } else if (in.hasTarget() && in.kind != FLOW_RESTART) {
        ok = false;
      }
      run.emplace_back(pos, in);
      last = !in.fallsThrough();
      pos += in.length;
    }
    if (ok && pos == end && last) {
      for (const auto& [offset, in] : run) claim(offset, in);
    }
    at = end;
  }
}

FlowTrace Tracer::run(const std::vector<std::uint32_t>& entries, const std::vector<FoundEntry>& named) {
  std::vector<bool> entered(bytes_.size(), false);
  for (std::uint32_t entry : entries) {
    if (!holds(entry) || entered[entry - start_]) continue;
    entered[entry - start_] = true;
    ++result_.entryPoints;
    follow(entry - start_, false);
  }
  // An entry the image names is reported even where another entry already
  // leads: the label there tells the user where the machine enters.
  for (const FoundEntry& entry : named) {
    if (!holds(entry.address)) continue;
    result_.indirectEntries.push_back(entry.address);
    result_.found.push_back(entry);
    if (entered[entry.address - start_]) continue;
    entered[entry.address - start_] = true;
    ++result_.entryPoints;
    follow(entry.address - start_, false);
  }
  if (holds(0)) {
    for (std::uint32_t vector : HARDWARE_VECTORS) tryCandidate(vector, ENTRY_PROCESSOR, vector);
  }
  findJumpVectors();
  // Every instruction claimed so far, and each one a later step adds, is
  // looked at once for the references it makes and the loads it dispatches.
  // Each instruction is noted once for its references and the way it
  // transfers control, and examined once for a dispatching load; then, in
  // a program that jumps through addresses it holds, once for an address
  // constant. Words in unreached bytes come last, and the code they lead to
  // is examined in turn.
  std::size_t noted = 0;
  std::size_t examined = 0;
  std::size_t constants = 0;
  bool swept = false;
  bool namesSwept = false;
  for (;;) {
    for (; noted < claimed_.size(); ++noted) {
      const Step& in = decodeAt(claimed_[noted]);
      if (in.hasReference() && holds(in.referenceAddress)) {
        marks_[in.referenceAddress - start_] |= MARK_REFERENCED;
        if (in.referenceInMnemonic()) marks_[in.referenceAddress - start_] |= MARK_READ;
      }
      noteTransfer(in);
    }
    if (examined < claimed_.size()) {
      const std::size_t at = claimed_[examined++];
      // Only a load or store of an address, LD A,n, LD (nn),A or a JR whose
      // offset is written can dispatch (claimed code is decoded already).
      const std::uint8_t op = bytes_[at];
      if (steps_[at].hasReference() || op == LD_A_OPCODE || op == STORE_A_OPCODE ||
          (at + 1 < bytes_.size() && patched_[at + 1])) {
        examineLoad(at);
      }
      continue;
    }
    if (indirect_ && constants < claimed_.size()) {
      const std::size_t at = claimed_[constants++];
      // Only an address operand or an immediate byte can be a constant.
      const std::uint8_t op = bytes_[at];
      const Step& in = steps_[at];
      if (in.hasReference() || (op & 0xC7) == 0x06 || op == INDEX_PREFIXES[0] || op == INDEX_PREFIXES[1]) {
        examineConstant(at, in);
      }
      continue;
    }
    if (indirect_ && !swept) {
      swept = true;
      sweepDataWords();
      continue;
    }
    if (!namesSwept) {
      namesSwept = true;
      sweepNameTables();
      continue;
    }
    break;
  }
  claimEpilogues();
  claimSandwichedCode();
  noteInlineEntries();
  for (ByteRole role : roles_) result_.codeBytes += role != ROLE_DATA ? 1 : 0;
  result_.roles = std::move(roles_);
  result_.decoded = decoded_;
  return std::move(result_);
}
}  // namespace

std::vector<bool> FlowTrace::codeMask() const {
  std::vector<bool> mask(roles.size());
  for (std::size_t i = 0; i < roles.size(); ++i) mask[i] = roles[i] != ROLE_DATA;
  return mask;
}

FlowTrace traceFlow(const std::vector<std::uint8_t>& bytes, std::uint32_t start,
                    const std::vector<std::uint32_t>& entries, const std::vector<bool>& declaredData,
                    const std::vector<FoundEntry>& named) {
  return Tracer(bytes, start, declaredData).run(entries, named);
}
