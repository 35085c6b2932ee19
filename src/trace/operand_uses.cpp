// Constants that are numbers: LD rr,nn (BC, DE, HL, IX, IY) whose value the
// traced code never uses as an address. From the load, the paths of traced
// code are followed a bounded way (into the routines called while the value
// is held, two calls deep) watching the pairs that hold the value or a sum
// made from it: reading or writing through one, a block instruction with it
// as its pointer, a jump through it, EX (SP) or LD SP with it, or a store
// into a variable that code loads again and uses so, makes the value an
// address. When every path overwrites the value, or works with it and
// returns, before any of that, it is a number. When a path leaves the value
// held (returned as loaded, a call out of the image or too deep, an
// indirect jump, the bound), the value is an address only where the image
// shows one there: traced code, a word of a table read, or a byte the code
// reads or writes by its address, and never in page zero. Either way the
// source assembles into the same bytes: a wrong guess costs a name, not a
// byte.
#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "trace/recogniser.h"

namespace tracer {
namespace {
constexpr std::string_view PAIR_NAMES[] = {"BC", "DE", "HL", "IX", "IY"};
constexpr std::string_view PAIR_HALVES[][2] = {{"B", "C"}, {"D", "E"}, {"H", "L"}, {"IXH", "IXL"}, {"IYH", "IYL"}};
constexpr int PAIR_COUNT = 5;
constexpr std::uint8_t BIT_BC = 1, BIT_DE = 2, BIT_HL = 4;
// Block instructions with HL, and with DE, as their pointer.
constexpr std::string_view HL_POINTER_BLOCKS[] = {"LDI",  "LDIR", "LDD",  "LDDR", "CPI",  "CPIR", "CPD",
                                                  "CPDR", "INI",  "INIR", "IND",  "INDR", "OUTI", "OTIR",
                                                  "OUTD", "OTDR", "RLD",  "RRD"};
constexpr std::string_view DE_POINTER_BLOCKS[] = {"LDI", "LDIR", "LDD", "LDDR"};
// Instructions followed from one load at most, paths held apart at most,
// and how deep into called routines.
constexpr int USE_BUDGET = 64;
constexpr int CALL_DEPTH = 2;
// Loads of one variable looked behind at most, and the smallest value
// that a sum carries on as an address.
constexpr int VARIABLE_LOADS = 4;
constexpr std::uint32_t SMALLEST_BASE = 0x100;

// What an instruction does with each pair, a bit each (PAIR_NAMES order).
struct PairUse {
  std::uint8_t pointer = 0;    // uses the pair as an address
  std::uint8_t overwrite = 0;  // loads the whole pair anew
  std::uint8_t halfWrite = 0;  // LD half,...: loads one byte of the pair
  std::uint8_t store = 0;      // LD (nn),pair: stored in a variable
  std::uint8_t touch = 0;      // names the pair or a half of it, or counts with it (LDIR, DJNZ)
  std::int8_t sumInto = -1;    // ADD/ADC/SBC pair,q: the pair the sum goes to...
  std::int8_t sumFrom = -1;    // ... and q
  std::int8_t copyInto = -1;   // LD half,half: a byte of one pair into another
  std::int8_t copyFrom = -1;
  bool swapDeHl = false;       // EX DE,HL
  bool exx = false;            // EXX: BC, DE and HL go out of sight
};

int pairNamed(std::string_view word) {
  for (int p = 0; p < PAIR_COUNT; ++p) {
    if (word == PAIR_NAMES[p]) return p;
  }
  return -1;
}

int pairOfHalf(std::string_view word) {
  for (int p = 0; p < PAIR_COUNT; ++p) {
    if (word == PAIR_HALVES[p][0] || word == PAIR_HALVES[p][1]) return p;
  }
  return -1;
}

bool listed(std::string_view word, std::span<const std::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

PairUse useOfText(std::string_view text) {
  PairUse use;
  const std::size_t tab = text.find('\t');
  const std::string_view mnemonic = text.substr(0, tab);
  const std::string_view operands = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
  const std::size_t comma = operands.find(',');
  const std::string_view first = operands.substr(0, comma);
  const std::string_view second = comma == std::string_view::npos ? std::string_view() : operands.substr(comma + 1);
  for (int p = 0; p < PAIR_COUNT; ++p) {
    const auto bit = static_cast<std::uint8_t>(1u << p);
    const std::string name(PAIR_NAMES[p]);
    const bool through = operands.find("(" + name + ")") != std::string_view::npos ||
                         operands.find("(" + name + "+") != std::string_view::npos;
    const bool stored = mnemonic == "LD" && first.starts_with('(') && second == name;
    const bool stack = (mnemonic == "EX" && first == "(SP)" && second == name) ||
                       (mnemonic == "LD" && first == "SP" && second == name);
    if (through || stack) use.pointer |= bit;
    if (stored) use.store |= bit;
    if ((mnemonic == "LD" && first == name) || (mnemonic == "POP" && first == name)) use.overwrite |= bit;
    if (mnemonic == "LD" && (first == PAIR_HALVES[p][0] || first == PAIR_HALVES[p][1])) use.halfWrite |= bit;
  }
  for (std::size_t at = 0; at < operands.size();) {
    std::size_t end = at;
    while (end < operands.size() && std::isalnum(static_cast<unsigned char>(operands[end]))) ++end;
    if (end == at) {
      ++at;
      continue;
    }
    const std::string_view word = operands.substr(at, end - at);
    for (int p = 0; p < PAIR_COUNT; ++p) {
      if (word == PAIR_NAMES[p] || word == PAIR_HALVES[p][0] || word == PAIR_HALVES[p][1]) use.touch |= 1u << p;
    }
    at = end;
  }
  if (listed(mnemonic, HL_POINTER_BLOCKS)) use.touch |= BIT_HL | BIT_BC;
  if (listed(mnemonic, DE_POINTER_BLOCKS)) use.touch |= BIT_DE;
  if (mnemonic == "DJNZ") use.touch |= BIT_BC;
  if (listed(mnemonic, HL_POINTER_BLOCKS)) use.pointer |= BIT_HL;
  if (listed(mnemonic, DE_POINTER_BLOCKS)) use.pointer |= BIT_DE;
  if ((mnemonic == "ADD" || mnemonic == "ADC" || mnemonic == "SBC") && pairNamed(first) >= 0) {
    use.sumInto = static_cast<std::int8_t>(pairNamed(first));
    use.sumFrom = static_cast<std::int8_t>(pairNamed(second));
  }
  if (mnemonic == "LD" && pairOfHalf(first) >= 0 && pairOfHalf(second) >= 0) {
    use.copyInto = static_cast<std::int8_t>(pairOfHalf(first));
    use.copyFrom = static_cast<std::int8_t>(pairOfHalf(second));
  }
  use.swapDeHl = text == "EX\tDE,HL";
  use.exx = mnemonic == "EXX";
  return use;
}

enum Verdict : std::uint8_t { VERDICT_NUMBER, VERDICT_HELD, VERDICT_ADDRESS };

class OperandUses : public Recogniser {
 public:
  void run(FlowWalk& walk) override {
    uses_.assign(walk.size(), PairUse{});
    known_.assign(walk.size(), false);
    std::vector<std::uint32_t>& numbers = walk.result().numberOperands;
    variableLoads_.clear();
    for (const std::uint32_t offset : walk.claimed()) {
      const Step& in = walk.stepAt(offset);
      if (!in.hasReference() || !in.referenceInMnemonic()) continue;
      const std::string text = fullText(walk.instructionAt(offset));
      if (text.starts_with("LD\t") && text.find(",(") != std::string::npos &&
          (loadedPair(walk, offset) >= 0 || text.starts_with("LD\tSP,"))) {
        variableLoads_.emplace_back(in.referenceAddress, offset);
      }
    }
    std::sort(variableLoads_.begin(), variableLoads_.end());
    for (const std::uint32_t offset : walk.claimed()) {
      const Step& load = walk.stepAt(offset);
      if (!load.hasReference() || load.hasTarget() || load.referenceInMnemonic()) continue;
      const int pair = loadedPair(walk, offset);
      if (pair < 0) continue;  // LD SP,nn: the stack is always an address
      const Verdict verdict =
          follow(walk, offset + load.length, static_cast<std::uint8_t>(1u << pair), load.referenceAddress, false);
      if (verdict == VERDICT_NUMBER || (verdict == VERDICT_HELD && !shownAddress(walk, load.referenceAddress))) {
        numbers.push_back(walk.addressOf(offset));
      }
    }
    std::sort(numbers.begin(), numbers.end());
  }

 private:
  struct Path {
    std::size_t at;
    std::uint8_t held;
    int depth;
    bool used;  // an instruction on the way did something with the value
  };

  // The pair an LD pair,... at the offset loads, or -1.
  static int loadedPair(const FlowWalk& walk, std::size_t offset) {
    const std::string text = fullText(walk.instructionAt(offset));
    if (!text.starts_with("LD\t")) return -1;
    return pairNamed(std::string_view(text).substr(3, text.find(',') - 3));
  }

  const PairUse& useAt(const FlowWalk& walk, std::size_t offset) {
    if (!known_[offset]) {
      uses_[offset] = useOfText(fullText(walk.instructionAt(offset)));
      known_[offset] = true;
    }
    return uses_[offset];
  }

  // Whether the image shows an address at the value: code, a table's word,
  // or a byte read or written by its address.
  static bool shownAddress(const FlowWalk& walk, std::uint32_t value) {
    // Page zero holds the restarts, which RST calls by number: a constant
    // there is a number unless the code uses it as an address.
    if (!walk.holds(value) || value < SMALLEST_BASE) return false;
    const std::size_t at = value - walk.start();
    return walk.role(at) == ROLE_START || walk.marked(at, MARK_READ) || walk.marked(at, MARK_TABLE_WORD);
  }

  // `value` is the constant followed; `nested` for the look behind a load
  // of a variable it was stored in, which follows no further store.
  Verdict follow(FlowWalk& walk, std::size_t from, std::uint8_t pairBit, std::uint32_t value, bool nested) {
    std::vector<Path> paths_(1, Path{from, pairBit, 0, false});
    std::vector<std::pair<std::size_t, std::uint8_t>> seen_;
    bool held = false;
    int budget = USE_BUDGET;
    while (!paths_.empty()) {
      Path path = paths_.back();
      paths_.pop_back();
      for (;;) {
        if (budget-- <= 0) return VERDICT_HELD;
        if (path.at >= walk.size() || walk.role(path.at) != ROLE_START) {
          held = true;
          break;
        }
        const std::pair<std::size_t, std::uint8_t> here{path.at, path.held};
        if (std::find(seen_.begin(), seen_.end(), here) != seen_.end()) break;
        seen_.push_back(here);
        const Step& in = walk.decodeAt(path.at);
        const PairUse& use = useAt(walk, path.at);
        if (use.pointer & path.held) return VERDICT_ADDRESS;
        if (use.store & path.held) {
          // Stored in a variable: an address when code that loads the
          // variable uses what it loaded as one.
          const Verdict stored = nested ? VERDICT_HELD : storedVerdict(walk, in.referenceAddress, value);
          if (stored == VERDICT_ADDRESS) return VERDICT_ADDRESS;
          if (stored == VERDICT_HELD) held = true;
          path.used = true;
        }
        if (use.touch & path.held) path.used = true;
        std::uint8_t next = path.held;
        // A sum is an address made from the value when the value is a base;
        // below 100H it is an index or a stride added to one.
        if (use.sumInto >= 0 && value >= SMALLEST_BASE && use.sumFrom >= 0 && (path.held & (1u << use.sumFrom))) {
          next |= 1u << use.sumInto;
        }
        // A small value that something else is added to is spent: the sum
        // is that other value moved, not the value.
        if (use.sumInto >= 0 && value < SMALLEST_BASE && (use.sumFrom < 0 || !(path.held & (1u << use.sumFrom)))) {
          next &= static_cast<std::uint8_t>(~(1u << use.sumInto));
        }
        if (use.copyInto >= 0 && use.copyInto != use.copyFrom && (path.held & (1u << use.copyFrom))) {
          next |= 1u << use.copyInto;
        }
        if (use.swapDeHl) {
          next = static_cast<std::uint8_t>((next & ~(BIT_DE | BIT_HL)) | ((next & BIT_DE) ? BIT_HL : 0) |
                                           ((next & BIT_HL) ? BIT_DE : 0));
        }
        if (use.exx && (next & (BIT_BC | BIT_DE | BIT_HL))) {
          held = true;
          next &= static_cast<std::uint8_t>(~(BIT_BC | BIT_DE | BIT_HL));
        }
        next &= static_cast<std::uint8_t>(~use.overwrite);
        // A byte loaded into a small value leaves nothing of it; into a
        // base's low byte it leaves its page.
        if (value < SMALLEST_BASE) next &= static_cast<std::uint8_t>(~use.halfWrite);
        path.held = next;
        if (path.held == 0) break;
        const bool inside = in.hasTarget() && walk.holds(in.target);
        const std::size_t target = inside ? in.target - walk.start() : 0;
        std::size_t after = path.at + in.length;
        switch (in.kind) {
          case FLOW_CALL:
          case FLOW_CONDITIONAL_CALL:
          case FLOW_RESTART:
            // The routine called may use the value; it comes back behind
            // the data it reads after its call.
            if (inside && path.depth < CALL_DEPTH) {
              paths_.push_back(Path{target, path.held, path.depth + 1, false});
              path.used = true;
              after += walk.inlineLength(target, after);
            } else {
              held = true;
            }
            break;
          case FLOW_JUMP:
            if (!inside) {
              held = true;
              break;
            }
            path.at = target;
            continue;
          case FLOW_CONDITIONAL_JUMP:
            if (inside) {
              paths_.push_back(Path{target, path.held, path.depth, path.used});
            } else {
              held = true;
            }
            break;
          case FLOW_RETURN:
          case FLOW_CONDITIONAL_RETURN:
            // Back to a caller not followed: a value returned as loaded is
            // the routine's result, one worked with on the way is spent.
            if (path.depth == 0 && !path.used) held = true;
            break;
          case FLOW_INDIRECT_JUMP:
            held = true;  // on to an address not known
            break;
          default:
            break;
        }
        if (!in.fallsThrough()) break;
        path.at = after;
      }
    }
    return held ? VERDICT_HELD : VERDICT_NUMBER;
  }

  std::vector<PairUse> uses_;
  std::vector<bool> known_;
  // The loads of a pair from each variable (LD rr,(nn)), by the variable.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> variableLoads_;

  Verdict storedVerdict(FlowWalk& walk, std::uint32_t variable, std::uint32_t value) {
    auto it = std::lower_bound(variableLoads_.begin(), variableLoads_.end(), std::pair<std::uint32_t, std::uint32_t>{variable, 0});
    Verdict verdict = VERDICT_NUMBER;
    for (int n = 0; it != variableLoads_.end() && it->first == variable && n < VARIABLE_LOADS; ++it, ++n) {
      const std::size_t load = it->second;
      const Step& in = walk.decodeAt(load);
      const int pair = loadedPair(walk, load);
      if (pair < 0) return VERDICT_ADDRESS;  // LD SP,(nn): the stack
      const Verdict after = follow(walk, load + in.length, static_cast<std::uint8_t>(1u << pair), value, true);
      if (after == VERDICT_ADDRESS) return VERDICT_ADDRESS;
      if (after == VERDICT_HELD) verdict = VERDICT_HELD;
    }
    return verdict;
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeOperandUses() { return std::make_unique<OperandUses>(); }
}  // namespace tracer
