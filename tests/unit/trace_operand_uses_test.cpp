// Which LD rr,nn the trace finds to be numbers: constants the traced code
// never uses as an address.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hex_bytes.h"
#include "trace/flow_trace.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;

struct Case {
  const char* name;
  const char* bytes;  // entered at ORIGIN
  std::vector<std::uint32_t> numbers;  // the loads whose value is a number
};

const Case CASES[] = {
    // LD BC,0800H / DEC BC / LD A,B / OR C / JR NZ,-5 / RET: a count.
    {"CountSpentBeforeReturn", "01 00 08 0B 78 B1 20 FB C9", {0x8000}},
    // LD HL,8010H / LD A,(HL) / RET: read through.
    {"ReadThrough", "21 10 80 7E C9", {}},
    // LD HL,9000H / LD DE,0A000H / LD BC,0010H / LDIR / RET: the block
    // move's source and destination are addresses, its count is not.
    {"BlockMove", "21 00 90 11 00 A0 01 10 00 ED B0 C9", {0x8006}},
    // LD HL,1234H / RET: returned as loaded, and nothing in the image shows
    // an address there.
    {"ReturnedOutsideTheImage", "21 34 12 C9", {0x8000}},
    // LD HL,8000H / RET: returned as loaded, and there is code there.
    {"ReturnedPointsAtCode", "21 00 80 C9", {}},
    // LD HL,8009H / CALL 8007H / RET / 8007 LD A,(HL) / RET: the routine
    // called reads through it.
    {"PassedToARoutineThatReadsThrough", "21 09 80 CD 07 80 C9 7E C9 00", {}},
    // LD HL,8100H / LD (9000H),HL / LD HL,(9000H) / LD A,(HL) / RET: stored
    // in a variable, loaded again and read through.
    {"StoredAndLoadedAsAPointer", "21 00 81 22 00 90 2A 00 90 7E C9", {}},
    // LD HL,0005H / LD (9000H),HL / RET: stored, and never loaded again.
    {"StoredNeverLoaded", "21 05 00 22 00 90 C9", {0x8000}},
    // LD DE,9000H / EX DE,HL / LD A,(HL) / RET: read through after the swap.
    {"ReadThroughAfterExchange", "11 00 90 EB 7E C9", {}},
    // LD DE,0020H / ADD HL,DE / LD A,(HL) / RET: a stride added to a pointer.
    {"SmallValueAddedToAPointer", "11 20 00 19 7E C9", {0x8000}},
    // LD DE,9000H / ADD HL,DE / LD A,(HL) / RET: the base of an array.
    {"BaseOfAnArray", "11 00 90 19 7E C9", {}},
    // LD SP,9000H / LD IX,9000H / LD A,(IX+2) / RET: the stack is always
    // an address, and IX is read through.
    {"StackAndIndex", "31 00 90 DD 21 00 90 DD 7E 02 C9", {}},
    // LD BC,1000H / LD BC,2000H / PUSH BC / POP BC / RET: overwritten at
    // once; a value saved on the stack is no pointer.
    {"OverwrittenAndSaved", "01 00 10 01 00 20 C5 C1 C9", {0x8000, 0x8003}},
    // LD HL,0000H / ADD HL,SP / LD A,(HL) / RET: a small value that the
    // stack pointer is added to is spent.
    {"ZeroPlusStackPointer", "21 00 00 39 7E C9", {0x8000}},
};

class OperandUses : public testing::TestWithParam<Case> {};

TEST_P(OperandUses, NumbersAreTheLoadsNeverUsedAsAnAddress) {
  const Case& c = GetParam();
  const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(trace.numberOperands, c.numbers);
}

INSTANTIATE_TEST_SUITE_P(Trace, OperandUses, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// CALL 8006H / DB 05H / RET / NOP / 8006 RET: the byte behind the call is
// code unless a note declares it the routine's inline data.
TEST(TraceNotes, DeclaredInlineDataIsNotDecoded) {
  const std::vector<std::uint8_t> bytes = bytesOf("CD 06 80 05 C9 00 C9");
  const FlowTrace plain = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(plain.roles[3], ROLE_START);
  FlowNotes notes;
  notes.inlineData[0x8006] = InlineNote{INLINE_COUNT, 1, true};
  const FlowTrace declared = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()), {}, ALL_TRACE_LAYERS, &notes);
  EXPECT_EQ(declared.roles[3], ROLE_DATA);
  EXPECT_EQ(declared.roles[4], ROLE_START);
  // A declared routine is not reported as worked out.
  EXPECT_TRUE(declared.inlineRoutines.empty());
}

// The declared kinds of text: each ends at its own terminator.
TEST(TraceNotes, DeclaredTextsEndAtTheirTerminator) {
  // CALL 800AH / "A", 0C1H, 0 / RET / NOP x3 / 800A EX (SP),HL ... RET
  const std::vector<std::uint8_t> bytes = bytesOf("CD 0A 80 41 C1 00 C9 00 00 00 C9");
  struct Row {
    InlineKind kind;
    std::size_t firstCode;  // offset of the first instruction behind the data
  };
  for (const Row& row : {Row{INLINE_TEXT, 5}, Row{INLINE_BIT7, 5}, Row{INLINE_ZERO, 6}}) {
    FlowNotes notes;
    notes.inlineData[0x800A] = InlineNote{row.kind, 0, true};
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()), {}, ALL_TRACE_LAYERS, &notes);
    EXPECT_EQ(trace.roles[3], ROLE_DATA) << int(row.kind);
    EXPECT_EQ(trace.roles[row.firstCode - 1], ROLE_DATA) << int(row.kind);
    EXPECT_EQ(trace.roles[row.firstCode], ROLE_START) << int(row.kind);
  }
}

// What the trace works out itself is reported per routine, in the form a
// note takes.
TEST(TraceNotes, InferredInlineDataIsReported) {
  // CALL 8008H / "HI",0 / RET / DB FF / 8008 EX (SP),HL / LD A,(HL) / INC HL /
  // OR A / JR NZ,8009H / EX (SP),HL / RET
  const std::vector<std::uint8_t> bytes = bytesOf("CD 08 80 48 49 00 C9 FF E3 7E 23 B7 20 FB E3 C9");
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  ASSERT_EQ(trace.inlineRoutines.size(), 1u);
  EXPECT_EQ(trace.inlineRoutines[0].first, 0x8008u);
  EXPECT_EQ(trace.inlineRoutines[0].second, (InlineNote{INLINE_TEXT, 0, false}));
}

// A routine that only a processor vector leads to is an entry, unless the
// notes say never to enter there.
TEST(TraceNotes, NeverEnteredAddressIsNoCandidate) {
  std::vector<std::uint8_t> bytes(0x40, 0x00);
  bytes[0] = 0xC9;     // RET at the execute address
  bytes[0x38] = 0x3E;  // 0038 LD A,1 / RET
  bytes[0x39] = 0x01;
  bytes[0x3A] = 0xC9;
  const FlowTrace plain = traceFlow(bytes, 0, {0}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(plain.roles[0x38], ROLE_START);
  FlowNotes notes;
  notes.neverEnter.insert(0x38);
  const FlowTrace refused = traceFlow(bytes, 0, {0}, std::vector<bool>(bytes.size()), {}, ALL_TRACE_LAYERS, &notes);
  EXPECT_EQ(refused.roles[0x38], ROLE_DATA);
}
}  // namespace
