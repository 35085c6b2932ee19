#include "z80/flow_trace.h"

#include <array>
#include <cctype>
#include <string>

#include "z80/instruction.h"

namespace {
// How many instructions after an address load the tracer looks for the
// indirect jump that uses it.
constexpr int DISPATCH_WINDOW = 12;
// Entries of one table of routine addresses at most.
constexpr std::uint32_t TABLE_LIMIT = 256;
// Instructions a candidate routine may hold before it counts as implausible.
constexpr std::size_t CANDIDATE_LIMIT = 4096;
// Where the processor itself enters a program that holds address 0000H: the
// restart vectors and the non-maskable interrupt.
constexpr std::uint32_t HARDWARE_VECTORS[] = {0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x66};
// JP nn, and how many in a row at three-byte steps make a table of jumps
// (the entry vectors of a ROM).
constexpr std::uint8_t JP_OPCODE = 0xC3;
constexpr std::size_t JP_LENGTH = 3;
constexpr int JUMP_ROW = 3;

// The register pairs whose loaded value an indirect jump can use, with the
// names by which an instruction touches them.
struct PairRow {
  const char* load;      // mnemonic of LD pair,nn
  const char* jump;      // mnemonic of JP (pair)
  const char* push;      // mnemonic of PUSH pair
  const char* names[3];  // operand words that read or change the pair
};
constexpr PairRow PAIRS[] = {
    {"LD\tHL,", "JP\t(HL)", "PUSH\tHL", {"HL", "H", "L"}},
    {"LD\tIX,", "JP\t(IX)", "PUSH\tIX", {"IX", "IXH", "IXL"}},
    {"LD\tIY,", "JP\t(IY)", "PUSH\tIY", {"IY", "IYH", "IYL"}},
};
// Block instructions that move HL without naming it.
constexpr const char* HL_BLOCK_MNEMONICS[] = {"LDI", "LDIR", "LDD", "LDDR", "CPI", "CPIR", "CPD", "CPDR",
                                              "INI", "INIR", "IND", "INDR", "OUTI", "OTIR", "OUTD", "OTDR",
                                              "RLD", "RRD"};

std::string fullText(const Instruction& in) {
  const InstructionText text = renderInstruction(in);
  return text.mnemonic + text.operand1 + text.operand2;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Whether the instruction text names the pair or one of its halves.
bool touches(const std::string& text, const PairRow& pair) {
  std::string word;
  auto matches = [&pair](const std::string& w) {
    for (const char* name : pair.names) {
      if (w == name) return true;
    }
    return false;
  };
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      continue;
    }
    if (matches(word)) return true;
    word.clear();
  }
  if (&pair != &PAIRS[0]) return false;
  const std::string mnemonic = text.substr(0, text.find('\t'));
  for (const char* block : HL_BLOCK_MNEMONICS) {
    if (mnemonic == block) return true;
  }
  return false;
}

class Tracer {
 public:
  Tracer(const std::vector<std::uint8_t>& bytes, std::uint32_t start, const std::vector<bool>& declared)
      : bytes_(bytes), start_(start), declared_(declared), roles_(bytes.size(), ROLE_DATA),
        referenced_(bytes.size(), false), tried_(bytes.size(), UNTRIED) {}

  FlowTrace run(const std::vector<std::uint32_t>& entries);

 private:
  enum Attempt : std::uint8_t { UNTRIED, ACCEPTED, REFUSED };

  bool holds(std::uint32_t address) const { return address >= start_ && address - start_ < bytes_.size(); }
  bool blocked(std::size_t offset) const { return offset < declared_.size() && declared_[offset]; }
  Instruction decodeAt(std::size_t offset) const;
  // Whether the instruction at the offset can be placed: a row, all its bytes
  // inside the image, free and outside declared data.
  bool fits(std::size_t offset, const Instruction& in) const;
  void claim(std::size_t offset, const Instruction& in);
  // Follows every path from the offset. A tentative walk fails on the first
  // implausible step and then undoes everything it claimed.
  bool follow(std::size_t offset, bool tentative);
  bool tryCandidate(std::uint32_t address);
  void examineLoad(std::size_t offset);
  void readTable(std::uint32_t address);
  bool jumpAt(std::size_t offset) const;
  void findJumpVectors();

  const std::vector<std::uint8_t>& bytes_;
  std::uint32_t start_;
  const std::vector<bool>& declared_;
  std::vector<ByteRole> roles_;
  std::vector<bool> referenced_;  // a traced instruction names the address
  std::vector<Attempt> tried_;
  std::vector<std::size_t> claimed_;  // instruction starts in claim order
  FlowTrace result_;
};

Instruction Tracer::decodeAt(std::size_t offset) const {
  std::array<std::uint8_t, 4> window;
  window.fill(0xFF);
  for (std::size_t i = 0; i < window.size() && offset + i < bytes_.size(); ++i) window[i] = bytes_[offset + i];
  return decodeInstruction(window, start_ + static_cast<std::uint32_t>(offset));
}

bool Tracer::fits(std::size_t offset, const Instruction& in) const {
  if (in.form == FORM_NO_ROW || in.form == FORM_ED_NO_ROW) return false;
  if (in.row != nullptr && in.row->kind == KIND_NO_ROW) return false;
  if (offset + in.length > bytes_.size()) return false;
  for (std::size_t i = offset; i < offset + in.length; ++i) {
    if (roles_[i] != ROLE_DATA || blocked(i)) return false;
  }
  return true;
}

void Tracer::claim(std::size_t offset, const Instruction& in) {
  roles_[offset] = ROLE_START;
  for (std::size_t i = 1; i < in.length; ++i) roles_[offset + i] = ROLE_INSIDE;
  claimed_.push_back(offset);
}

bool Tracer::follow(std::size_t offset, bool tentative) {
  const std::size_t mark = claimed_.size();
  std::vector<std::size_t> pending{offset};
  // The straight line being walked; when it fails, every start on it is
  // refused, so that no later attempt walks it again (linear time).
  std::vector<std::size_t> line;
  bool ok = true;
  while (ok && !pending.empty()) {
    std::size_t at = pending.back();
    pending.pop_back();
    line.clear();
    for (;;) {
      if (tentative && at < bytes_.size() && tried_[at] == REFUSED) {
        ok = false;
        break;
      }
      if (at >= bytes_.size()) {
        ok = !tentative;  // ran off the image's end
        break;
      }
      if (roles_[at] == ROLE_START) break;  // joins known code
      if (roles_[at] == ROLE_INSIDE || blocked(at)) {
        ok = !tentative;  // into an instruction or into declared data
        break;
      }
      const Instruction in = decodeAt(at);
      if (!fits(at, in)) {
        ok = !tentative;
        break;
      }
      if (tentative && claimed_.size() - mark >= CANDIDATE_LIMIT) {
        ok = false;
        break;
      }
      claim(at, in);
      line.push_back(at);
      if (in.flow.hasTarget && holds(in.flow.target)) {
        const std::size_t target = in.flow.target - start_;
        if (tentative && roles_[target] == ROLE_INSIDE) {
          ok = false;
          break;
        }
        pending.push_back(target);
      }
      if (!in.flow.fallsThrough) break;
      at += in.length;
    }
  }
  if (ok) return true;
  for (std::size_t at : line) tried_[at] = REFUSED;
  for (std::size_t i = mark; i < claimed_.size(); ++i) {
    const std::size_t at = claimed_[i];
    roles_[at] = ROLE_DATA;
    for (std::size_t k = at + 1; k < bytes_.size() && roles_[k] == ROLE_INSIDE; ++k) roles_[k] = ROLE_DATA;
  }
  claimed_.resize(mark);
  return false;
}

bool Tracer::tryCandidate(std::uint32_t address) {
  if (!holds(address)) return false;
  const std::size_t offset = address - start_;
  if (roles_[offset] == ROLE_START) return true;
  if (tried_[offset] != UNTRIED) return tried_[offset] == ACCEPTED;
  const bool accepted = follow(offset, true);
  tried_[offset] = accepted ? ACCEPTED : REFUSED;
  if (accepted) result_.indirectEntries.push_back(address);
  return accepted;
}

// A table of routine addresses: words that each lead to a plausible routine,
// up to the first that does not, to bytes that are code or that another
// instruction names (the next object), or to the limit.
void Tracer::readTable(std::uint32_t address) {
  if (!holds(address)) return;
  const std::size_t first = address - start_;
  std::uint32_t words = 0;
  for (std::size_t at = first; at + 1 < bytes_.size() && words < TABLE_LIMIT; at += 2) {
    if (roles_[at] != ROLE_DATA || roles_[at + 1] != ROLE_DATA || blocked(at) || blocked(at + 1)) break;
    if (at != first && (referenced_[at] || referenced_[at + 1])) break;
    const std::uint32_t target = bytes_[at] + 256u * bytes_[at + 1];
    if (!holds(target) || (target - start_ >= first && target - start_ <= at + 1)) break;
    if (!tryCandidate(target)) break;
    ++words;
  }
  if (words != 0) result_.tables.push_back(RoutineTable{address, words});
}

// LD HL,nn (or IX, IY) whose value a following JP (HL) or PUSH HL / RET
// uses: the value is a routine when nothing changes the pair before the
// jump, else the base of a table of routine addresses.
void Tracer::examineLoad(std::size_t offset) {
  const Instruction load = decodeAt(offset);
  if (!load.hasReference || load.referenceInMnemonic() || !holds(load.reference.address)) return;
  const std::string loadText = fullText(load);
  const PairRow* pair = nullptr;
  for (const PairRow& row : PAIRS) {
    if (startsWith(loadText, row.load)) pair = &row;
  }
  if (!pair) return;
  bool touched = false;
  bool dispatch = false;
  std::size_t at = offset + load.length;
  for (int n = 0; n < DISPATCH_WINDOW && at < bytes_.size() && roles_[at] == ROLE_START; ++n) {
    const Instruction in = decodeAt(at);
    const std::string text = fullText(in);
    if (startsWith(text, pair->jump)) {
      dispatch = true;
      break;
    }
    if (startsWith(text, pair->push)) {
      const std::size_t next = at + in.length;
      dispatch = next < bytes_.size() && roles_[next] == ROLE_START && decodeAt(next).flow.kind == FLOW_RETURN;
      break;
    }
    if (in.flow.kind == FLOW_CALL && holds(in.flow.target) && roles_[in.flow.target - start_] == ROLE_START &&
        startsWith(fullText(decodeAt(in.flow.target - start_)), pair->jump)) {
      dispatch = true;
      break;
    }
    if (touches(text, *pair)) touched = true;
    if (in.flow.kind == FLOW_JUMP && in.flow.hasTarget && holds(in.flow.target)) {
      at = in.flow.target - start_;
      continue;
    }
    if (!in.flow.fallsThrough) break;
    at += in.length;
  }
  if (!dispatch) return;
  if (touched) {
    readTable(load.reference.address);
  } else {
    tryCandidate(load.reference.address);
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
    bool row = true;
    for (int k = 0; k < JUMP_ROW && row; ++k) row = jumpAt(at + k * JP_LENGTH);
    if (!row) {
      ++at;
      continue;
    }
    while (jumpAt(at) && tryCandidate(start_ + static_cast<std::uint32_t>(at))) at += JP_LENGTH;
    ++at;
  }
}

FlowTrace Tracer::run(const std::vector<std::uint32_t>& entries) {
  std::vector<bool> entered(bytes_.size(), false);
  for (std::uint32_t entry : entries) {
    if (!holds(entry) || entered[entry - start_]) continue;
    entered[entry - start_] = true;
    ++result_.entryPoints;
    follow(entry - start_, false);
  }
  if (holds(0)) {
    for (std::uint32_t vector : HARDWARE_VECTORS) tryCandidate(vector);
  }
  findJumpVectors();
  // Every instruction claimed so far, and each one a later step adds, is
  // looked at once for the references it makes and the loads it dispatches.
  for (std::size_t i = 0; i < claimed_.size(); ++i) {
    const Instruction in = decodeAt(claimed_[i]);
    if (in.hasReference && holds(in.reference.address)) referenced_[in.reference.address - start_] = true;
  }
  for (std::size_t i = 0; i < claimed_.size(); ++i) {
    const std::size_t before = claimed_.size();
    examineLoad(claimed_[i]);
    for (std::size_t k = before; k < claimed_.size(); ++k) {
      const Instruction in = decodeAt(claimed_[k]);
      if (in.hasReference && holds(in.reference.address)) referenced_[in.reference.address - start_] = true;
    }
  }
  result_.roles = roles_;
  for (ByteRole role : roles_) result_.codeBytes += role != ROLE_DATA ? 1 : 0;
  return result_;
}
}  // namespace

std::vector<bool> FlowTrace::codeMask() const {
  std::vector<bool> mask(roles.size());
  for (std::size_t i = 0; i < roles.size(); ++i) mask[i] = roles[i] != ROLE_DATA;
  return mask;
}

FlowTrace traceFlow(const std::vector<std::uint8_t>& bytes, std::uint32_t start,
                    const std::vector<std::uint32_t>& entries, const std::vector<bool>& declaredData) {
  return Tracer(bytes, start, declaredData).run(entries);
}
