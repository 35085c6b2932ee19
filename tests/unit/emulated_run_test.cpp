// The emulated run on small hand-assembled programs: what it executes, the
// computed addresses it goes through and where they were read, the code the
// program writes, interrupts, and the ends of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/emulated_join.h"
#include "trace/emulated_run.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;
// The runs' wall-time limit, out of the way of the instruction counts on a
// busy machine or under the sanitizers.
constexpr double TIME_ENOUGH = 600;

// An image of `size` FFH bytes with `parts` placed at their offsets.
struct Part {
  std::uint32_t offset;
  const char* hex;
};
std::vector<std::uint8_t> imageOf(std::uint32_t size, const std::vector<Part>& parts) {
  std::vector<std::uint8_t> image(size, 0xFF);
  for (const Part& part : parts) {
    const std::vector<std::uint8_t> bytes = bytesOf(part.hex);
    std::copy(bytes.begin(), bytes.end(), image.begin() + part.offset);
  }
  return image;
}

// The executed-instruction marks as one character a byte: 's' start, 'i'
// inside, '.' not executed.
std::string executedText(const EmulatedRun& run) {
  std::string text;
  for (std::uint8_t mark : run.marks) text += mark & EMULATED_START ? 's' : mark & EMULATED_INSIDE ? 'i' : '.';
  return text;
}

const IndirectTarget* targetAt(const EmulatedRun& run, std::uint32_t address) {
  for (const IndirectTarget& target : run.targets) {
    if (target.address == address) return &target;
  }
  return nullptr;
}

struct TargetCase {
  const char* name;
  std::uint32_t start;
  std::uint32_t size;
  std::vector<Part> parts;
  std::uint32_t entry;
  std::uint32_t target;  // the computed address the run must go through
  EmulatedTransfer transfer;
  std::uint32_t at;    // where control left
  std::uint32_t word;  // the image word it was read from, or NO_ADDRESS
  std::uint64_t budget;
};

TEST(EmulatedRun, SeesTheComputedAddressesItGoesThrough) {
  const TargetCase cases[] = {
      // LD HL,8010H / PUSH HL / RET; at 8010: LD A,1 / RET.
      {"PUSH/RET dispatch", ORIGIN, 0x20, {{0, "21 10 80 E5 C9"}, {0x10, "3E 01 C9"}}, ORIGIN, 0x8010,
       TRANSFER_RETURN, 0x8004, NO_ADDRESS, 1000},
      // LD A,1 / ADD A,A / LD E,A / LD D,0 / LD HL,8020H / ADD HL,DE /
      // LD E,(HL) / INC HL / LD D,(HL) / EX DE,HL / JP (HL); the table at
      // 8020H holds 8030H and 8034H; the run takes the second.
      {"JP (HL) through a table", ORIGIN, 0x40,
       {{0, "3E 01 87 5F 16 00 21 20 80 19 5E 23 56 EB E9"}, {0x20, "30 80 34 80"}, {0x30, "C9"}, {0x34, "3C C9"}},
       ORIGIN, 0x8034, TRANSFER_REGISTER_JUMP, 0x800E, 0x8022, 1000},
      // LD HL,(8020H) / PUSH HL / RET: a word read whole, then a return to it.
      {"RET to a word read", ORIGIN, 0x30, {{0, "2A 20 80 E5 C9"}, {0x10, "C9"}, {0x20, "10 80"}}, ORIGIN, 0x8010,
       TRANSFER_RETURN, 0x8004, 0x8020, 1000},
      // LD IX,(8020H) / JP (IX).
      {"JP (IX)", ORIGIN, 0x30, {{0, "DD 2A 20 80 DD E9"}, {0x10, "C9"}, {0x20, "10 80"}}, ORIGIN, 0x8010,
       TRANSFER_REGISTER_JUMP, 0x8004, 0x8020, 1000},
      // LD HL,8010H / LD (8008H),HL / JP 8020H (its operand just written).
      {"patched jump", ORIGIN, 0x30, {{0, "21 10 80 22 08 80 00 C3 20 80"}, {0x10, "C9"}, {0x20, "C9"}}, ORIGIN,
       0x8010, TRANSFER_PATCHED, 0x8007, NO_ADDRESS, 1000},
      // At 0000H: JP 0100H; at 0038H: EI / RET; at 0100H: IM 1 / EI / JR $.
      {"IM 1 interrupt", 0, 0x200, {{0, "C3 00 01"}, {0x38, "FB C9"}, {0x100, "ED 56 FB 18 FE"}}, 0, 0x38,
       TRANSFER_INTERRUPT, 0x38, NO_ADDRESS, 20000},
      // LD A,81H / LD I,A / IM 2 / EI / JR $; the vector at 81FFH leads to
      // 8150H: EI / RETI.
      {"IM 2 interrupt", ORIGIN, 0x200,
       {{0, "3E 81 ED 47 ED 5E FB 18 FE"}, {0x150, "FB ED 4D"}, {0x1FF, "50"}, {0x1FE, "00"}}, ORIGIN, 0x8150,
       TRANSFER_INTERRUPT, 0x81FF, 0x81FF, 20000},
  };
  for (const TargetCase& c : cases) {
    std::vector<std::uint8_t> image = imageOf(c.size, c.parts);
    if (c.transfer == TRANSFER_INTERRUPT && c.start == ORIGIN) image.push_back(0x81);  // the vector's high byte
    EmulationLimits limits;
    limits.seconds = TIME_ENOUGH;
    limits.instructions = c.budget;
    const EmulatedRun run = emulateRun(image, c.start, {c.entry}, limits);
    const IndirectTarget* target = targetAt(run, c.target);
    ASSERT_NE(target, nullptr) << c.name;
    EXPECT_EQ(target->transfer, c.transfer) << c.name;
    EXPECT_EQ(target->at, c.at) << c.name;
    EXPECT_EQ(target->word, c.word) << c.name;
    EXPECT_NE(run.marks[c.target - c.start] & EMULATED_START, 0) << c.name;
    EXPECT_LE(run.instructions, c.budget) << c.name;
  }
}

TEST(EmulatedRun, TablesItDidNotTakeStayUnexecuted) {
  // The table case above: 8030H is a routine the run never reached, and the
  // table words are read, not run.
  const std::vector<std::uint8_t> image =
      imageOf(0x40, {{0, "3E 01 87 5F 16 00 21 20 80 19 5E 23 56 EB E9"}, {0x20, "30 80 34 80"}, {0x30, "C9"}, {0x34, "3C C9"}});
  const EmulatedRun run = emulateRun(image, ORIGIN, {ORIGIN});
  EXPECT_EQ(executedText(run).substr(0, 0x36), "sisssisiissssss" + std::string(0x25, '.') + "ss");
  EXPECT_EQ(run.marks[0x22] & EMULATED_READ, EMULATED_READ);
  EXPECT_EQ(run.marks[0x23] & EMULATED_READ, EMULATED_READ);
  EXPECT_EQ(run.marks[0x20] & EMULATED_READ, 0);
  ASSERT_EQ(run.ends.size(), 1u);
  EXPECT_EQ(run.ends[0], END_RETURNED);
  EXPECT_EQ(run.instructions, 13u);
}

TEST(EmulatedRun, CallsOutOfTheImageComeBackAtOnce) {
  // CALL 1234H / LD A,5 / JP 0BE62H (a tail call out) / DB 55H.
  const std::vector<std::uint8_t> image = bytesOf("CD 34 12 3E 05 C3 62 BE 55");
  const EmulatedRun run = emulateRun(image, ORIGIN, {ORIGIN});
  EXPECT_EQ(executedText(run), "siisisii.");
  EXPECT_EQ(run.ends, std::vector<RunEnd>{END_RETURNED});
  EXPECT_TRUE(run.targets.empty());
}

TEST(EmulatedRun, ReportsTheCodeTheProgramWrites) {
  // LD A,2 / LD (8006H),A / LD B,n (n written before it runs) / RET.
  const std::vector<std::uint8_t> image = bytesOf("3E 02 32 06 80 06 00 C9 00");
  const EmulatedRun run = emulateRun(image, ORIGIN, {ORIGIN});
  ASSERT_EQ(run.codeWrites.size(), 1u);
  EXPECT_EQ(run.codeWrites[0].address, 0x8006u);
  EXPECT_EQ(run.codeWrites[0].by, 0x8002u);
  EXPECT_EQ(image[6], 0x00) << "the image itself is never written";
  // A write into bytes never run is no write into code: LD (8008H),A.
  const EmulatedRun data = emulateRun(bytesOf("3E 02 32 08 80 C9 00 00 00"), ORIGIN, {ORIGIN});
  EXPECT_TRUE(data.codeWrites.empty());
  EXPECT_EQ(data.marks[8] & EMULATED_WRITTEN, EMULATED_WRITTEN);
}

struct EndCase {
  const char* name;
  const char* hex;
  std::uint64_t budget;
  RunEnd end;
  std::uint64_t instructions;
};

TEST(EmulatedRun, EndsEveryRunAndKeepsToItsBudget) {
  const EndCase cases[] = {
      // INC A / JR -3: endless, never the same state twice in a row.
      {"endless loop", "3C 18 FD", 5000, END_BUDGET, 5000},
      // DI / JR $: nothing can end it.
      {"tight loop", "F3 18 FE", 5000, END_TIGHT_LOOP, 3},
      // DI / HALT.
      {"halt", "F3 76", 5000, END_HALTED, 2},
      // DB FDH FDH: no instruction a program runs.
      {"unclean", "FD FD 00", 5000, END_UNCLEAN, 0},
      // EI / HALT / JR -3, the interrupt's handler (38H) outside the image:
      // it returns at once, without the handler's EI, and the HALT ends it.
      {"halt after an interrupt", "FB 76 18 FD", 5000, END_HALTED, 5},
      // RET: back to the caller at once.
      {"return", "C9", 5000, END_RETURNED, 1},
  };
  for (const EndCase& c : cases) {
    EmulationLimits limits;
    limits.seconds = TIME_ENOUGH;
    limits.instructions = c.budget;
    const EmulatedRun run = emulateRun(bytesOf(c.hex), ORIGIN, {ORIGIN}, limits);
    ASSERT_EQ(run.ends.size(), 1u) << c.name;
    EXPECT_EQ(run.ends[0], c.end) << c.name;
    EXPECT_EQ(run.instructions, c.instructions) << c.name;
  }
}

TEST(EmulatedRun, StopsARunThatReachesNothingNew) {
  // At 0000H: IM 1 / EI / JR $; at 0038H: EI / RET. Interrupts keep it
  // going for ever; the RET at 0039H is the last new instruction (the
  // sixth), and 500000 instructions later the run is stopped.
  const std::vector<std::uint8_t> image = imageOf(0x40, {{0, "ED 56 FB 18 FE"}, {0x38, "FB C9"}});
  EmulationLimits limits;
  limits.seconds = TIME_ENOUGH;
  limits.instructions = 2'000'000;
  const EmulatedRun run = emulateRun(image, 0, {0}, limits);
  EXPECT_EQ(run.ends, std::vector<RunEnd>{END_STALLED});
  EXPECT_EQ(run.instructions, 500'005u);
}

TEST(EmulatedRun, RandomBytesStayWithinTheImageAndTheBudget) {
  // Images of random bytes: the whole of memory (the stack then lies in the
  // image), one that reaches the top, one in the middle, one at 0000H.
  struct Shape {
    std::uint32_t start;
    std::uint32_t size;
  };
  const Shape shapes[] = {{0, 0x10000}, {0xFF00, 0x100}, {0x8000, 0x1000}, {0, 0x40}};
  std::mt19937 random(7);
  for (const Shape& shape : shapes) {
    std::vector<std::uint8_t> image(shape.size);
    for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(random());
    EmulationLimits limits;
    limits.seconds = TIME_ENOUGH;
    limits.instructions = 200'000;
    const EmulatedRun run =
        emulateRun(image, shape.start, {shape.start, shape.start + shape.size / 2, shape.start + shape.size - 1}, limits);
    EXPECT_LE(run.instructions, limits.instructions) << shape.start;
    EXPECT_EQ(run.marks.size(), image.size()) << shape.start;
    EXPECT_EQ(run.ends.size(), run.runs) << shape.start;
    for (const IndirectTarget& target : run.targets) {
      EXPECT_GE(target.address, shape.start);
      EXPECT_LT(target.address - shape.start, shape.size);
    }
    for (const CodeWrite& write : run.codeWrites) {
      EXPECT_NE(run.marks[write.address - shape.start] & EMULATED_WRITTEN, 0);
    }
  }
}

TEST(EmulatedRun, SharesItsBudgetAmongTheEntries) {
  // Two endless loops: each entry gets its share, and the total holds.
  const std::vector<std::uint8_t> image = bytesOf("3C 18 FD 04 18 FD");
  EmulationLimits limits;
  limits.seconds = TIME_ENOUGH;
  limits.instructions = 1000;
  const EmulatedRun run = emulateRun(image, ORIGIN, {ORIGIN, ORIGIN + 3, ORIGIN, 0x1234}, limits);
  EXPECT_EQ(run.runs, 2u);
  EXPECT_EQ(run.instructions, 1000u);
  EXPECT_EQ(executedText(run), "ssissi");
}

struct JoinCase {
  const char* name;
  const char* program;           // at 8000H; at 8040H: LD A,1 / RET
  std::uint32_t declaredFrom;    // offsets declared data, up to 43H; 0 for none
  std::size_t entries;           // entries the run adds
  std::uint32_t added;           // instructions the join adds
  const char* rolesAt40;         // the roles of 8040H-8043H after the join
};

TEST(EmulatedJoin, AddsOnlyCleanCodeTheTraceLeftAsData) {
  const JoinCase cases[] = {
      // LD A,80H / LD H,A / LD L,40H / JP (HL): no static rule sees 8040H.
      {"hidden target", "3E 80 67 2E 40 E9", 0, 1, 2, "sis."},
      // LD HL,(8040H) first: the routine's first bytes are read as data too,
      // so only its RET becomes code.
      {"target read as data", "2A 40 80 3E 80 67 2E 40 E9", 0, 0, 1, "..s."},
      // The routine declared as data stays data.
      {"declared data", "3E 80 67 2E 40 E9", 0x40, 0, 0, "...."},
  };
  for (const JoinCase& c : cases) {
    const std::vector<std::uint8_t> image = imageOf(0x48, {{0, c.program}, {0x40, "3E 01 C9"}});
    std::vector<bool> declared(image.size());
    for (std::uint32_t i = c.declaredFrom; c.declaredFrom != 0 && i < 0x43; ++i) declared[i] = true;
    FlowTrace trace = traceFlow(image, ORIGIN, {ORIGIN}, declared);
    // The code model reads the unreached routine as code by itself; the join
    // is tested on a trace that left it, as one of a program the model
    // cannot read would.
    if (trace.roles[0x40] != ROLE_DATA) {
      for (std::uint32_t i = 0x40; i < 0x43; ++i) trace.roles[i] = ROLE_DATA;
      trace.codeBytes -= 3;
      std::erase_if(trace.found, [](const FoundEntry& entry) { return entry.address == 0x8040; });
      std::erase(trace.indirectEntries, 0x8040u);
    }
    ASSERT_EQ(trace.roles[0x40], ROLE_DATA) << c.name << ": the fixture must hide its target from the trace";
    const EmulatedRun run = emulateRun(image, ORIGIN, {ORIGIN});
    const std::vector<FoundEntry> entries = emulatedEntries(run, image, ORIGIN, declared, trace);
    ASSERT_EQ(entries.size(), c.entries) << c.name;
    if (c.entries != 0) {
      EXPECT_EQ(entries[0].address, 0x8040u) << c.name;
      EXPECT_EQ(entries[0].kind, ENTRY_EMULATED_JUMP) << c.name;
      EXPECT_EQ(entries[0].from, 0x8005u) << c.name;
    }
    const EmulatedJoin join = joinEmulatedRun(trace, run, image, ORIGIN, declared);
    EXPECT_EQ(join.addedInstructions, c.added) << c.name;
    std::string roles;
    for (std::uint32_t i = 0x40; i < 0x44; ++i) {
      roles += trace.roles[i] == ROLE_START ? 's' : trace.roles[i] == ROLE_INSIDE ? 'i' : '.';
    }
    EXPECT_EQ(roles, c.rolesAt40) << c.name;
  }
}

TEST(EmulatedJoin, TheWordATargetWasReadFromBecomesATable) {
  // LD HL,(8020H) / JP (HL); the word at 8020H leads to 8030H: RET.
  const std::vector<std::uint8_t> image = imageOf(0x38, {{0, "2A 20 80 E9"}, {0x20, "30 80"}, {0x30, "C9"}});
  const std::vector<bool> declared(image.size());
  FlowTrace trace = traceFlow(image, ORIGIN, {ORIGIN}, declared);
  trace.tables.clear();  // as if the trace had not seen the table
  const EmulatedRun run = emulateRun(image, ORIGIN, {ORIGIN});
  const EmulatedJoin join = joinEmulatedRun(trace, run, image, ORIGIN, declared);
  EXPECT_EQ(join.tableWords, 1u);
  ASSERT_EQ(trace.tables.size(), 1u);
  EXPECT_EQ(trace.tables[0].address, 0x8020u);
  EXPECT_EQ(trace.tables[0].words, 1u);
  // Had the trace not reached 8030H, the run's entry would name the word.
  FlowTrace nothing;
  nothing.roles.assign(image.size(), ROLE_DATA);
  const std::vector<FoundEntry> entries = emulatedEntries(run, image, ORIGIN, declared, nothing);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].address, 0x8030u);
  EXPECT_EQ(entries[0].kind, ENTRY_EMULATED_TABLE);
  EXPECT_EQ(entries[0].from, 0x8020u);
}

TEST(EmulatedJoin, ReportsRunCodeThatOverlapsTheTrace) {
  // JR +1 / LD A,n whose operand (3CH, INC A) the jump lands on / RET:
  // the trace decodes LD A,3CH at 8002H, the run INC A at 8003H.
  const std::vector<std::uint8_t> image = bytesOf("18 01 3E 3C C9");
  const std::vector<bool> declared(image.size());
  FlowTrace trace = traceFlow(image, ORIGIN, {ORIGIN + 2, ORIGIN}, declared);
  const EmulatedRun run = emulateRun(image, ORIGIN, {ORIGIN});
  const EmulatedJoin join = joinEmulatedRun(trace, run, image, ORIGIN, declared);
  EXPECT_EQ(join.conflicts, 1u);
  EXPECT_EQ(join.firstConflict, 0x8003u);
  EXPECT_EQ(trace.roles[3], ROLE_INSIDE);
}
}  // namespace
