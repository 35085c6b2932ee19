#include "trace/emulated_run.h"

#include <z80ex/z80ex.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "z80/instruction.h"

namespace {
constexpr std::uint32_t MEMORY_SIZE = 0x10000;
constexpr std::uint8_t OPEN_BUS = 0xFF;  // RAM outside the image at power-on, ports, the IM 2 bus value
// A run that reaches no new instruction for this long is going round in
// loops that only an outside event would end.
constexpr std::uint64_t STALL_INSTRUCTIONS = 500'000;
constexpr std::uint32_t TIME_CHECK_MASK = 0x3FF;
constexpr std::uint32_t MAX_ACCESSES = 8;  // per instruction: EX (SP),HL and an interrupt's pushes are the most
constexpr std::uint32_t NO_ORIGIN = NO_ADDRESS;
constexpr std::uint16_t IM1_VECTOR = 0x38;

// The register pairs whose bytes' origins are followed; AF's F is not.
constexpr Z80_REG_T PAIRS[] = {regAF, regBC, regDE, regHL, regAF_, regBC_, regDE_, regHL_, regIX, regIY};
constexpr std::size_t PAIR_COUNT = std::size(PAIRS);
constexpr std::size_t HL_PAIR = 3;
constexpr std::size_t IX_PAIR = 8;
constexpr std::size_t IY_PAIR = 9;
constexpr std::size_t AF_PAIRS[] = {0, 4};

struct Registers {
  std::array<std::uint16_t, PAIR_COUNT> pairs{};
  std::uint8_t byte(std::size_t i) const { return i & 1 ? pairs[i / 2] & 0xFF : pairs[i / 2] >> 8; }
  bool operator==(const Registers&) const = default;
};

// A data access of the current instruction: the address, the value and,
// for a read, where the value first came from in the image.
struct Access {
  std::uint16_t address = 0;
  std::uint8_t value = 0;
  std::uint32_t origin = NO_ORIGIN;
};

// The state of one looping jump when it was last taken backwards.
struct LoopWatch {
  std::uint32_t at = NO_ADDRESS;
  Registers registers;
  std::uint16_t sp = 0;
  std::uint64_t writes = 0;
};

bool unclean(const Instruction& in) { return in.form == FORM_NO_ROW || in.form == FORM_ED_NO_ROW; }

bool pushesReturn(FlowKind kind) { return kind == FLOW_CALL || kind == FLOW_CONDITIONAL_CALL || kind == FLOW_RESTART; }

bool returns(FlowKind kind) { return kind == FLOW_RETURN || kind == FLOW_CONDITIONAL_RETURN; }

bool jumps(FlowKind kind) { return kind == FLOW_JUMP || kind == FLOW_CONDITIONAL_JUMP; }

class Machine {
 public:
  Machine(const std::vector<std::uint8_t>& bytes, std::uint32_t start, const EmulationLimits& limits)
      : bytes_(bytes), start_(start), limits_(limits), memory_(MEMORY_SIZE), origin_(MEMORY_SIZE),
        pushed_(MEMORY_SIZE), seen_(bytes.size()), firstWriter_(bytes.size(), NO_ADDRESS),
        began_(std::chrono::steady_clock::now()) {
    result_.marks.assign(bytes.size(), 0);
    cpu_ = z80ex_create(readMemory, this, writeMemory, this, readPort, this, writePort, this, readBus, this);
    const std::uint32_t end = start + static_cast<std::uint32_t>(bytes.size());
    // The stack from the top of memory down, unless the image holds the top.
    stackTop_ = end < MEMORY_SIZE ? 0 : static_cast<std::uint16_t>(start);
    sentinel_ = end < MEMORY_SIZE ? static_cast<std::uint16_t>(end) : static_cast<std::uint16_t>(start - 1);
  }
  ~Machine() {
    if (cpu_ != nullptr) z80ex_destroy(cpu_);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  EmulatedRun run(const std::vector<std::uint32_t>& entries);

 private:
  static Z80EX_BYTE readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int m1, void* self) {
    return static_cast<Machine*>(self)->read(address, m1 != 0);
  }
  static void writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    static_cast<Machine*>(self)->write(address, value);
  }
  static Z80EX_BYTE readPort(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return OPEN_BUS; }
  static void writePort(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
  static Z80EX_BYTE readBus(Z80EX_CONTEXT*, void*) { return OPEN_BUS; }

  bool holds(std::uint32_t address) const { return address >= start_ && address - start_ < bytes_.size(); }
  bool written(std::uint32_t offset, std::uint32_t length) const {
    for (std::uint32_t i = 0; i < length && offset + i < bytes_.size(); ++i) {
      if ((result_.marks[offset + i] & EMULATED_WRITTEN) != 0) return true;
    }
    return false;
  }
  // The instruction's bytes as loaded; FFH past the image's end.
  std::array<std::uint8_t, 4> imageWindow(std::uint32_t offset) const {
    std::array<std::uint8_t, 4> window{};
    for (std::uint32_t i = 0; i < window.size(); ++i) window[i] = offset + i < bytes_.size() ? bytes_[offset + i] : OPEN_BUS;
    return window;
  }
  // Whether the address is one of the bytes of the instruction being run.
  bool fetching(std::uint16_t address) const {
    return static_cast<std::uint16_t>(address - instruction_) < instructionLength_;
  }

  std::uint8_t read(std::uint16_t address, bool m1) {
    const std::uint8_t value = memory_[address];
    if (m1 || fetching(address)) return value;
    if (holds(address)) result_.marks[address - start_] |= EMULATED_READ;
    if (reads_ < MAX_ACCESSES) readLog_[reads_++] = Access{address, value, origin_[address]};
    return value;
  }

  void write(std::uint16_t address, std::uint8_t value) {
    memory_[address] = value;
    pushed_[address] = pushingReturn_;
    ++writeCount_;
    if (holds(address)) {
      const std::uint32_t offset = address - start_;
      result_.marks[offset] |= EMULATED_WRITTEN;
      if (firstWriter_[offset] == NO_ADDRESS) firstWriter_[offset] = instruction_;
    }
    if (writes_ < MAX_ACCESSES) writeLog_[writes_++] = Access{address, value, NO_ORIGIN};
  }

  Registers registers() const {
    Registers r;
    for (std::size_t i = 0; i < PAIR_COUNT; ++i) r.pairs[i] = z80ex_get_reg(cpu_, PAIRS[i]);
    return r;
  }
  std::uint16_t reg(Z80_REG_T which) const { return z80ex_get_reg(cpu_, which); }

  void reset(std::uint32_t entry);
  RunEnd runFrom(std::uint32_t entry, std::uint64_t budget);
  bool returnFromOutside();
  void followOrigins(const Registers& before, const Registers& after);
  std::uint32_t originOfValue(std::uint8_t value, const Registers& before, const std::array<std::uint32_t, 2 * PAIR_COUNT>& was) const;
  std::uint32_t wordOrigin(std::uint32_t low, std::uint32_t high, std::uint16_t value) const;
  void noteTarget(std::uint16_t address, EmulatedTransfer transfer, std::uint32_t at, std::uint32_t word);
  bool interrupt(std::uint32_t at);
  bool outOfTime();

  const std::vector<std::uint8_t>& bytes_;
  const std::uint32_t start_;
  const EmulationLimits limits_;
  Z80EX_CONTEXT* cpu_ = nullptr;
  std::vector<std::uint8_t> memory_;
  std::vector<std::uint32_t> origin_;  // per address: the image byte its value came from
  std::vector<bool> pushed_;           // per address: written as a return address
  std::vector<bool> seen_;             // per image byte: a target already noted
  std::vector<std::uint32_t> firstWriter_;
  std::array<std::uint32_t, 2 * PAIR_COUNT> registerOrigin_{};
  std::array<Access, MAX_ACCESSES> readLog_{};
  std::array<Access, MAX_ACCESSES> writeLog_{};
  std::uint32_t reads_ = 0;
  std::uint32_t writes_ = 0;
  std::uint64_t writeCount_ = 0;
  std::uint16_t instruction_ = 0;
  std::uint32_t instructionLength_ = 0;
  bool pushingReturn_ = false;
  std::uint16_t stackTop_ = 0;
  std::uint16_t sentinel_ = 0;
  std::uint64_t tstates_ = 0;
  std::uint64_t nextInterrupt_ = 0;
  std::chrono::steady_clock::time_point began_;
  EmulatedRun result_;
};

void Machine::reset(std::uint32_t entry) {
  std::fill(memory_.begin(), memory_.end(), OPEN_BUS);
  std::fill(origin_.begin(), origin_.end(), NO_ORIGIN);
  for (std::uint32_t i = 0; i < bytes_.size(); ++i) {
    memory_[start_ + i] = bytes_[i];
    origin_[start_ + i] = start_ + i;
  }
  std::fill(pushed_.begin(), pushed_.end(), false);
  registerOrigin_.fill(NO_ORIGIN);
  z80ex_reset(cpu_);
  for (Z80_REG_T which : PAIRS) z80ex_set_reg(cpu_, which, 0);
  z80ex_set_reg(cpu_, regI, 0);
  z80ex_set_reg(cpu_, regR, 0);
  z80ex_set_reg(cpu_, regIM, 0);
  z80ex_set_reg(cpu_, regIFF1, 0);
  z80ex_set_reg(cpu_, regIFF2, 0);
  // The entry is called: returning to the sentinel ends the run.
  const std::uint16_t sp = static_cast<std::uint16_t>(stackTop_ - 2);
  memory_[sp] = sentinel_ & 0xFF;
  memory_[static_cast<std::uint16_t>(sp + 1)] = sentinel_ >> 8;
  pushed_[sp] = pushed_[static_cast<std::uint16_t>(sp + 1)] = true;
  z80ex_set_reg(cpu_, regSP, sp);
  z80ex_set_reg(cpu_, regPC, static_cast<std::uint16_t>(entry));
  tstates_ = 0;
  nextInterrupt_ = limits_.interruptPeriod;
}

// A call or jump out of the image comes straight back: the word on the
// stack is popped as RET would. False when the stack holds nothing of the
// run's own, that is when the entry itself has returned.
bool Machine::returnFromOutside() {
  const std::uint16_t sp = reg(regSP);
  const std::uint16_t depth = static_cast<std::uint16_t>(stackTop_ - sp);
  if (depth < 2 || depth >= MEMORY_SIZE / 2) return false;
  const std::uint16_t to = memory_[sp] | memory_[static_cast<std::uint16_t>(sp + 1)] << 8;
  z80ex_set_reg(cpu_, regSP, static_cast<std::uint16_t>(sp + 2));
  z80ex_set_reg(cpu_, regPC, to);
  return true;
}

// Where a byte value written or loaded came from: a byte read by the same
// instruction, else a register that held it before.
std::uint32_t Machine::originOfValue(std::uint8_t value, const Registers& before,
                                     const std::array<std::uint32_t, 2 * PAIR_COUNT>& was) const {
  for (std::uint32_t i = 0; i < reads_; ++i) {
    if (readLog_[i].value == value) return readLog_[i].origin;
  }
  for (std::size_t i = 0; i < 2 * PAIR_COUNT; ++i) {
    if ((i & 1) && (i / 2 == AF_PAIRS[0] || i / 2 == AF_PAIRS[1])) continue;
    if (before.byte(i) == value) return was[i];
  }
  return NO_ORIGIN;
}

// Carries each byte's origin along with its value: a load from memory
// takes the origin of the bytes read, a move or an exchange that of the
// register it copies, a word written that of the pair written. Values are
// matched, whole pairs first, so a wrong match can only lose an origin or
// name a word that the caller then checks against the image.
void Machine::followOrigins(const Registers& before, const Registers& after) {
  const std::array<std::uint32_t, 2 * PAIR_COUNT> was = registerOrigin_;
  for (std::uint32_t w = 0; w < writes_; ++w) {
    const Access& low = writeLog_[w];
    std::uint32_t origin = NO_ORIGIN;
    // A word written (LD (nn),rr, PUSH, EX (SP),HL): the pair that held it.
    for (std::uint32_t v = 0; v < writes_ && origin == NO_ORIGIN; ++v) {
      const bool highOfThis = writeLog_[v].address == static_cast<std::uint16_t>(low.address + 1);
      const bool lowOfThis = static_cast<std::uint16_t>(writeLog_[v].address + 1) == low.address;
      if (!highOfThis && !lowOfThis) continue;
      const std::uint16_t word = highOfThis ? (writeLog_[v].value << 8 | low.value) : (low.value << 8 | writeLog_[v].value);
      for (std::size_t p = 0; p < PAIR_COUNT; ++p) {
        if (before.pairs[p] == word) {
          origin = was[2 * p + (highOfThis ? 1 : 0)];
          break;
        }
      }
    }
    if (origin == NO_ORIGIN) origin = originOfValue(low.value, before, was);
    origin_[low.address] = origin;
  }
  for (std::size_t p = 0; p < PAIR_COUNT; ++p) {
    if (before.pairs[p] == after.pairs[p]) continue;
    const std::uint16_t value = after.pairs[p];
    std::uint32_t high = NO_ORIGIN;
    std::uint32_t low = NO_ORIGIN;
    bool matched = false;
    for (std::uint32_t i = 0; i + 1 < reads_ && !matched; ++i) {
      for (std::uint32_t j = 0; j < reads_ && !matched; ++j) {
        if (readLog_[j].address != static_cast<std::uint16_t>(readLog_[i].address + 1)) continue;
        if ((readLog_[j].value << 8 | readLog_[i].value) != value) continue;
        low = readLog_[i].origin;
        high = readLog_[j].origin;
        matched = true;
      }
    }
    for (std::size_t q = 0; q < PAIR_COUNT && !matched; ++q) {
      if (q == p || before.pairs[q] != value) continue;
      high = was[2 * q];
      low = was[2 * q + 1];
      matched = true;
    }
    if (!matched) {
      high = before.byte(2 * p) == after.byte(2 * p) ? was[2 * p] : originOfValue(after.byte(2 * p), before, was);
      low = before.byte(2 * p + 1) == after.byte(2 * p + 1) ? was[2 * p + 1]
                                                             : originOfValue(after.byte(2 * p + 1), before, was);
    }
    registerOrigin_[2 * p] = high;
    registerOrigin_[2 * p + 1] = low;
  }
}

// The image word a value was read from, when both its bytes came from
// neighbouring image bytes that still hold it as loaded.
std::uint32_t Machine::wordOrigin(std::uint32_t low, std::uint32_t high, std::uint16_t value) const {
  if (low == NO_ORIGIN || high != low + 1 || !holds(low) || !holds(high)) return NO_ADDRESS;
  const std::uint16_t word = bytes_[low - start_] | bytes_[high - start_] << 8;
  return word == value ? low : NO_ADDRESS;
}

void Machine::noteTarget(std::uint16_t address, EmulatedTransfer transfer, std::uint32_t at, std::uint32_t word) {
  if (!holds(address) || seen_[address - start_]) return;
  seen_[address - start_] = true;
  result_.targets.push_back(IndirectTarget{address, transfer, at, word});
}

// Raises a maskable interrupt; false when the processor does not take it now.
bool Machine::interrupt(std::uint32_t at) {
  nextInterrupt_ = tstates_ + limits_.interruptPeriod;
  if (!z80ex_int_possible(cpu_)) return false;
  const std::uint16_t mode = reg(regIM);
  const std::uint16_t vector = static_cast<std::uint16_t>(reg(regI) << 8 | OPEN_BUS);
  instruction_ = static_cast<std::uint16_t>(at);
  instructionLength_ = 0;
  reads_ = writes_ = 0;
  pushingReturn_ = true;
  const Registers before = registers();
  const int taken = z80ex_int(cpu_);
  pushingReturn_ = false;
  if (taken == 0) return false;
  tstates_ += static_cast<std::uint64_t>(taken);
  followOrigins(before, registers());
  const std::uint16_t to = reg(regPC);
  // IM 0 with FFH on the bus runs RST 38H, as IM 1 does.
  std::uint32_t word = NO_ADDRESS;
  if (mode == 2 && holds(vector) && holds(static_cast<std::uint16_t>(vector + 1))) {
    word = wordOrigin(vector, static_cast<std::uint16_t>(vector + 1), to);
  }
  noteTarget(to, TRANSFER_INTERRUPT, mode == 2 ? vector : IM1_VECTOR, word);
  return true;
}

bool Machine::outOfTime() {
  const auto spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
  result_.outOfTime = spent >= limits_.seconds;
  return result_.outOfTime;
}

RunEnd Machine::runFrom(std::uint32_t entry, std::uint64_t budget) {
  reset(entry);
  const std::uint64_t first = result_.instructions;
  std::uint64_t lastNew = first;
  LoopWatch loop;
  for (;;) {
    if (result_.instructions - first >= budget) return END_BUDGET;
    if ((result_.instructions & TIME_CHECK_MASK) == 0 && outOfTime()) return END_BUDGET;
    if (result_.instructions - lastNew >= STALL_INSTRUCTIONS) return END_STALLED;
    if (z80ex_doing_halt(cpu_)) {
      if (reg(regIFF1) == 0) return END_HALTED;
      // Waiting for an interrupt: it comes now.
      tstates_ = std::max(tstates_, nextInterrupt_);
      if (!interrupt(reg(regPC))) tstates_ += static_cast<std::uint64_t>(z80ex_step(cpu_));
      ++result_.instructions;
      continue;
    }
    const std::uint16_t pc = reg(regPC);
    if (pc == sentinel_ && reg(regSP) == stackTop_) return END_RETURNED;
    if (!holds(pc)) {
      if (!returnFromOutside()) return END_RETURNED;
      continue;
    }
    std::array<std::uint8_t, 4> window{};
    for (std::uint16_t i = 0; i < window.size(); ++i) window[i] = memory_[static_cast<std::uint16_t>(pc + i)];
    const Instruction in = decodeInstruction(window, pc);
    if (unclean(in)) return END_UNCLEAN;
    const std::uint32_t offset = pc - start_;
    std::uint8_t& mark = result_.marks[offset];
    if ((mark & EMULATED_START) == 0) {
      mark |= EMULATED_START;
      lastNew = result_.instructions;
      for (std::uint32_t i = 1; i < in.length && offset + i < bytes_.size(); ++i) result_.marks[offset + i] |= EMULATED_INSIDE;
    }
    instruction_ = pc;
    instructionLength_ = in.length;
    reads_ = writes_ = 0;
    pushingReturn_ = pushesReturn(in.flow.kind);
    const Registers before = registers();
    const std::uint16_t spBefore = reg(regSP);
    // A prefix is a step of its own in the core; the instruction is all of them.
    tstates_ += static_cast<std::uint64_t>(z80ex_step(cpu_));
    for (int prefixes = 0; z80ex_last_op_type(cpu_) != 0 && prefixes < 4; ++prefixes) {
      tstates_ += static_cast<std::uint64_t>(z80ex_step(cpu_));
    }
    pushingReturn_ = false;
    ++result_.instructions;
    const Registers after = registers();
    followOrigins(before, after);
    const std::uint16_t to = reg(regPC);
    const std::uint16_t next = static_cast<std::uint16_t>(pc + in.length);
    const FlowKind kind = in.flow.kind;
    if (kind == FLOW_INDIRECT_JUMP) {
      const std::size_t pair = in.bytes[0] == 0xDD ? IX_PAIR : in.bytes[0] == 0xFD ? IY_PAIR : HL_PAIR;
      noteTarget(to, TRANSFER_REGISTER_JUMP, pc, wordOrigin(registerOrigin_[2 * pair + 1], registerOrigin_[2 * pair], to));
    } else if (returns(kind) && reg(regSP) == static_cast<std::uint16_t>(spBefore + 2)) {
      const std::uint16_t high = static_cast<std::uint16_t>(spBefore + 1);
      if (!pushed_[spBefore] || !pushed_[high]) {
        noteTarget(to, TRANSFER_RETURN, pc, wordOrigin(origin_[spBefore], origin_[high], to));
      }
    } else if (in.flow.hasTarget && kind != FLOW_RESTART && to != next && written(offset, in.length)) {
      // The program wrote the jump: where it went is not what the image says.
      const Instruction loaded = decodeInstruction(imageWindow(offset), pc);
      if (!loaded.flow.hasTarget || loaded.flow.target != to) noteTarget(to, TRANSFER_PATCHED, pc, NO_ADDRESS);
    }
    if (jumps(kind) && to <= pc && in.bytes[0] != 0x10) {
      // Taken back with nothing changed since the last time: it loops for
      // ever unless an interrupt changes something.
      const Registers now = after;
      const std::uint16_t sp = reg(regSP);
      if (loop.at == pc && loop.registers == now && loop.sp == sp && loop.writes == writeCount_) {
        if (reg(regIFF1) == 0) return END_TIGHT_LOOP;
        tstates_ = std::max(tstates_, nextInterrupt_);
      }
      loop = LoopWatch{pc, now, sp, writeCount_};
    }
    if (tstates_ >= nextInterrupt_ && reg(regIFF1) != 0) interrupt(pc);
  }
}

EmulatedRun Machine::run(const std::vector<std::uint32_t>& entries) {
  std::vector<std::uint32_t> runnable;
  for (std::uint32_t entry : entries) {
    if (holds(entry) && std::find(runnable.begin(), runnable.end(), entry) == runnable.end()) runnable.push_back(entry);
  }
  for (std::size_t i = 0; i < runnable.size() && cpu_ != nullptr; ++i) {
    if (result_.instructions >= limits_.instructions || outOfTime()) break;
    // The budget left is shared among the entries left; what a run leaves
    // goes to those after it.
    const std::uint64_t share = (limits_.instructions - result_.instructions) / (runnable.size() - i);
    result_.ends.push_back(runFrom(runnable[i], std::max<std::uint64_t>(share, 1)));
    ++result_.runs;
  }
  for (std::uint32_t i = 0; i < bytes_.size(); ++i) {
    const std::uint8_t mark = result_.marks[i];
    if ((mark & EMULATED_WRITTEN) != 0 && (mark & (EMULATED_START | EMULATED_INSIDE)) != 0) {
      result_.codeWrites.push_back(CodeWrite{start_ + i, firstWriter_[i]});
    }
  }
  return std::move(result_);
}
}  // namespace

EmulatedRun emulateRun(const std::vector<std::uint8_t>& bytes, std::uint32_t start,
                       const std::vector<std::uint32_t>& entries, const EmulationLimits& limits) {
  const std::size_t size = std::min<std::size_t>(bytes.size(), start < MEMORY_SIZE ? MEMORY_SIZE - start : 0);
  if (size != bytes.size()) {
    const std::vector<std::uint8_t> inside(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return Machine(inside, start, limits).run(entries);
  }
  return Machine(bytes, start, limits).run(entries);
}
