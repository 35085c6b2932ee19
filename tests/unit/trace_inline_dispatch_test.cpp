// Inline bytes behind a restart that checks them and leaves by a
// conditional jump, restarts that never return behind their call, and tables of routine addresses entered by PUSH / RET
// with instructions between, or whose base is loaded into DE and added to HL.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/flow_trace.h"
#include "trace_roles.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;

// What the code model reads in unreached bytes is its own finding.
std::vector<FoundEntry> foundByRules(const FlowTrace& trace) {
  std::vector<FoundEntry> found = trace.found;
  std::erase_if(found, [](const FoundEntry& entry) {
    return entry.kind == ENTRY_CODE_MODEL || entry.kind == ENTRY_LISTED_CODE;
  });
  return found;
}

struct SyntaxCase {
  const char* name;
  const char* bytes;  // at 0000H, entered there
  const char* roles;  // 's' start, 'i' inside, '.' data; spaces only for reading
  std::vector<std::uint32_t> inlineEntries;
};

//        ORG 0
//        LD HL,text        ; 0000
//        JR main           ; 0003
//        DB 0FFh,0FFh,0FFh ; 0005
// rst08: JP synchr         ; 0008 the vector jumps to the handler
// main:  RST 08h           ; 000B
//        DB 28h            ; 000C "(" (JR Z,e were it code)
//        RST 08h
//        DB 29h            ; ")"
//        RET
// synchr: LD A,(HL)        ; 0010 the program's character
//        EX (SP),HL        ; the byte behind the RST
//        CP (HL)
//        INC HL
//        EX (SP),HL        ; put back behind it
//        JP NZ,error       ; and left by a conditional jump
//        INC HL
//        RET
// error: JR error          ; 001A
// text:  DB "()",0         ; 001C
const SyntaxCase SYNTAX_CASES[] = {
    {"left by JP NZ", "21 1C 00 18 06 FF FF FF C3 10 00 CF 28 CF 29 C9 7E E3 BE 23 E3 C2 1A 00 23 C9 18 FE 28 29 00",
     "sii si ... sii s.s.s sssss sii ss si ...", {0x0D, 0x0F}},
    // RET Z / JP error behind the put-back: a conditional return.
    {"left by RET Z", "21 1C 00 18 06 FF FF FF C3 10 00 CF 28 CF 29 C9 7E E3 BE 23 E3 C8 C3 1A 00 00 18 FE 28 29 00",
     "sii si ... sii s.s.s sssss s sii . si ...", {0x0D, 0x0F}},
    // JR NZ,error: a relative jump serves as well.
    {"left by JR NZ", "21 1C 00 18 06 FF FF FF C3 10 00 CF 28 CF 29 C9 7E E3 BE 23 E3 20 03 23 C9 00 18 FE 28 29 00",
     "sii si ... sii s.s.s sssss si ss . si ...", {0x0D, 0x0F}},
    // Put back without INC HL: nothing is read behind the RST, and the
    // bytes there are the instructions they decode into.
    {"nothing stepped over", "21 1C 00 18 06 FF FF FF C3 10 00 CF 28 CF 29 C9 7E E3 BE 00 E3 C2 1A 00 23 C9 18 FE 28 29 00",
     "sii si ... sii ssiss sssss sii ss si ...", {}},
};

TEST(TraceInlineDispatch, RestartThatChecksTheByteBehindIt) {
  for (const SyntaxCase& c : SYNTAX_CASES) {
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    const FlowTrace trace = traceFlow(bytes, 0, {0}, std::vector<bool>(bytes.size()));
    std::string roles = c.roles;
    std::erase(roles, ' ');
    EXPECT_EQ(roleText(trace), roles) << c.name;
    std::vector<std::uint32_t> entries;
    for (const FoundEntry& entry : foundByRules(trace)) {
      if (entry.kind != ENTRY_INLINE_RESTART) continue;
      entries.push_back(entry.address);
      EXPECT_EQ(entry.from, 0x08u) << c.name;
    }
    EXPECT_EQ(entries, c.inlineEntries) << c.name;
  }
}

struct RestartCase {
  const char* name;
  const char* bytes;  // at 0000H, entered there
  const char* roles;
  std::uint32_t inlineEntry;  // 0 when the trace does not go on behind the RST
};

const RestartCase RESTART_CASES[] = {
    //        JR main           ; 0000
    //        DB 0FFh x 6
    // rst08: POP HL            ; 0008 the address of the code behind the RST
    //        LD L,(HL)         ; the error code
    //        LD SP,0FFF0h      ; the stack set anew: never back
    //        JR $
    // main:  OR A              ; 000F
    //        JR Z,ok
    //        RST 08h           ; 0012
    //        DB 0C9h           ; 0013 the error code (RET were it code)
    // ok:    XOR A             ; 0014
    //        RET
    {"an error restart", "18 0D FF FF FF FF FF FF E1 6E 31 F0 FF 18 FE B7 28 02 CF C9 AF C9",
     "si ...... s s sii si s si s . s s", 0},
    // main:  RST 08h           ; 0000
    //        DB 01h,02h,80h    ; read up to the byte with bit 7 set
    //        RET               ; 0004, where the interpreter returns
    //        DB 0FFh x 3
    // rst08: EX (SP),HL        ; 0008
    // next:  LD A,(HL)
    //        INC HL
    //        PUSH HL           ; the pointer kept on the stack
    //        OR A
    //        JP P,op           ; and the routine goes on
    //        POP HL
    //        EX (SP),HL
    //        RET
    // op:    POP HL            ; 0013
    //        JR next
    {"an interpreter of the bytes behind it", "CF 01 02 80 C9 FF FF FF E3 7E 23 E5 B7 F2 13 00 E1 E3 C9 E1 18 F3",
     "s .... ... s s s s s sii s s s s si", 0},
    //        JR main           ; 0000
    //        DB 0FFh x 6
    // rst08: POP HL            ; 0008
    //        LD A,(HL)
    //        INC HL
    //        PUSH HL           ; put back behind the byte
    //        CALL 0010h        ; a call leaves the stack as it was
    //        RET
    //        RET               ; 0010
    // main:  RST 08h           ; 0011
    //        DB 41h            ; LD B,C were it code
    //        RET               ; 0013
    {"put back, a call, then a return", "18 0F FF FF FF FF FF FF E1 7E 23 E5 CD 10 00 C9 C9 CF 41 C9",
     "si ...... s s s s sii s s s . s", 0x13},
};

// A restart that takes the address behind it, reads through it and then
// never returns there in a way the trace can follow does not return: the
// bytes behind it stay data, also for the rules that look for unreached
// code.
TEST(TraceInlineDispatch, RestartsThatNeverReturnBehindTheirCall) {
  for (const RestartCase& c : RESTART_CASES) {
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    const FlowTrace trace = traceFlow(bytes, 0, {0}, std::vector<bool>(bytes.size()));
    std::string roles = c.roles;
    std::erase(roles, ' ');
    EXPECT_EQ(roleText(trace), roles) << c.name;
    std::vector<std::uint32_t> entries;
    for (const FoundEntry& entry : trace.found) {
      if (entry.kind == ENTRY_INLINE_RESTART) entries.push_back(entry.address);
    }
    EXPECT_EQ(entries, c.inlineEntry == 0 ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{c.inlineEntry})
        << c.name;
  }
}

// A routine whose loop reads the bytes behind its call up to the one it
// compares with to leave: the data ends there, not at a zero or at a byte
// with bit 7 set (the RET behind it is C9H).
//   8000 CALL print / DB "HI$" / RET / DB 0FFh
//   8008 print: EX (SP),HL / loop: LD A,(HL) / INC HL / CP '$' /
//   JR Z,done / OUT (1),A / JR loop / done: EX (SP),HL / RET
TEST(TraceInlineDispatch, InlineTextUpToTheByteTheLoopLeavesOn) {
  const std::vector<std::uint8_t> bytes = bytesOf("CD 08 80 48 49 24 C9 FF E3 7E 23 FE 24 28 04 D3 01 18 F6 E3 C9");
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(roleText(trace), "sii...s.ssssisisisiss");
  const std::vector<FoundEntry> found = foundByRules(trace);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].address, 0x8006u);
  EXPECT_EQ(found[0].kind, ENTRY_INLINE_CALL);
  EXPECT_EQ(found[0].from, 0x8008u);
}

struct TableCase {
  const char* name;
  const char* bytes;       // at ORIGIN, entered there
  std::uint32_t table;     // where the table of r0, r1, r2 starts, 0 when none is read
  std::uint32_t routines;  // where r0 (INC A / RET), r1 (DEC A / RET), r2 (XOR A / RET) start
};

const TableCase TABLE_CASES[] = {
    // LD C,A / LD B,0 / LD HL,table / ADD HL,BC / LD C,(HL) / INC HL /
    // LD B,(HL) / PUSH BC / EXX / LD A,1 / RET: two instructions that leave
    // the stack alone between the push and the RET.
    {"PUSH BC with instructions before RET",
     "4F 06 00 21 0F 80 09 4E 23 46 C5 D9 3E 01 C9 15 80 17 80 19 80 3C C9 3D C9 AF C9", 0x800F, 0x8015},
    // The same with POP AF between: the RET no longer jumps to BC.
    {"a POP between", "4F 06 00 21 0F 80 09 4E 23 46 C5 F1 3E 01 C9 15 80 17 80 19 80 3C C9 3D C9 AF C9", 0, 0x8015},
    // LD L,A / LD H,0 / ADD HL,HL / LD DE,table / ADD HL,DE / LD A,(HL) /
    // INC HL / LD H,(HL) / LD L,A / EX (SP),HL / RET.
    {"LD DE base, EX (SP),HL / RET", "6F 26 00 29 11 0E 80 19 7E 23 66 6F E3 C9 14 80 16 80 18 80 3C C9 3D C9 AF C9",
     0x800E, 0x8014},
    // The same ending in JP (HL) and a NOP for the lost byte.
    {"LD DE base, JP (HL)", "6F 26 00 29 11 0E 80 19 7E 23 66 6F E9 00 14 80 16 80 18 80 3C C9 3D C9 AF C9", 0x800E,
     0x8014},
    // LD DE,table / LD H,0 / ADD HL,DE / LD E,(HL) / INC HL / LD D,(HL) /
    // LD HL,8000 / EX (SP),HL / PUSH DE / EXX / RET: the routine returns
    // to 8000H and the word read leaves by PUSH DE.
    {"LD DE base, PUSH DE after a return address",
     "11 10 80 26 00 19 5E 23 56 21 00 80 E3 D5 D9 C9 16 80 18 80 1A 80 3C C9 3D C9 AF C9", 0x8010, 0x8016},
    // LD HL,table / LD C,(HL) / LD B,0 / ADD HL,BC / JP (HL): the byte
    // read is an offset; the bytes at the base, though read as a word they
    // lead to INC A / RET, are no table of routine addresses.
    {"an offset table", "21 08 80 4E 06 00 09 E9 0A 80 3C C9 00 00 00 00 00 00 AF C9", 0, 0},
    // LD E,A between the load and the ADD: DE is no longer the base.
    {"DE changed before the ADD", "6F 26 00 29 11 0F 80 5F 19 7E 23 66 6F E3 C9 15 80 17 80 19 80 3C C9 3D C9 AF C9",
     0, 0x8015},
    // LD A,(HL) / RET after the ADD: a byte table, no jump.
    {"a base that nothing jumps through", "6F 26 00 29 11 0E 80 19 7E 23 66 6F 00 C9 14 80 16 80 18 80 3C C9 3D C9 AF C9",
     0, 0x8014},
};

TEST(TraceInlineDispatch, TablesEnteredByPushOrThroughAnAddedBase) {
  for (const TableCase& c : TABLE_CASES) {
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    const std::vector<FoundEntry> found = foundByRules(trace);
    if (c.table == 0) {
      EXPECT_TRUE(trace.tables.empty()) << c.name;
      for (const FoundEntry& entry : found) EXPECT_NE(entry.kind, ENTRY_WORD_TABLE) << c.name;
      continue;
    }
    ASSERT_EQ(trace.tables.size(), 1u) << c.name;
    EXPECT_EQ(trace.tables[0].address, c.table) << c.name;
    EXPECT_EQ(trace.tables[0].words, 3u) << c.name;
    ASSERT_EQ(found.size(), 3u) << c.name;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].address, c.routines + 2 * i) << c.name;
      EXPECT_EQ(found[i].kind, ENTRY_WORD_TABLE) << c.name;
      EXPECT_EQ(found[i].from, c.table) << c.name;
    }
    const std::string roles = roleText(trace);
    EXPECT_EQ(roles.substr(c.table - ORIGIN), std::string(6, '.') + "ssssss") << c.name;
  }
}
}  // namespace
