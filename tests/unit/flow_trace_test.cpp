#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "trace/flow_trace.h"
#include "hex_bytes.h"
#include "trace_roles.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;


// The entries found beyond direct flow, with how and from where, in order.
void expectFound(const FlowTrace& trace, const std::vector<FoundEntry>& expected, const char* name) {
  ASSERT_EQ(trace.found.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(trace.found[i].address, expected[i].address) << name;
    EXPECT_EQ(trace.found[i].kind, expected[i].kind) << name;
    EXPECT_EQ(trace.found[i].from, expected[i].from) << name;
  }
}

struct Case {
  const char* name;
  const char* bytes;
  std::vector<std::uint32_t> entries;
  const char* roles;
};

// Traces the case's bytes from its entries and compares the role of each byte.
void expectRoles(const Case& c) {
  const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
  const FlowTrace trace = traceFlow(bytes, ORIGIN, c.entries, std::vector<bool>(bytes.size()));
  EXPECT_EQ(roleText(trace), c.roles) << c.name;
}

TEST(FlowTrace, FollowsEveryWayControlCanGo) {
  const Case cases[] = {
      // JP 8005 / DB 11 22 / RET: the bytes behind an unconditional jump are data.
      {"jump skips data", "C3 05 80 11 22 C9", {ORIGIN}, "sii..s"},
      // JR Z,+2 / DB FF FF / RET: both ways of a conditional jump.
      {"conditional jump", "28 02 00 00 C9", {ORIGIN}, "sisss"},
      // CALL 8006 / RET / DB AA AA / INC A / RET: call target and fall-through.
      {"call", "CD 06 80 C9 AA AA 3C C9", {ORIGIN}, "siis..ss"},
      // RET Z / RET / DB 41: a conditional return falls through, RET does not.
      {"returns", "C8 C9 41", {ORIGIN}, "ss."},
      // JP (HL) / NOP: an indirect jump ends the path.
      {"indirect jump", "E9 00", {ORIGIN}, "s."},
      // RETN / NOP and RETI / NOP.
      {"retn", "ED 45 00", {ORIGIN}, "si."},
      {"reti", "ED 4D 00", {ORIGIN}, "si."},
      // DJNZ back to itself: the loop and the way out.
      {"djnz", "10 FE C9", {ORIGIN}, "sis"},
      // A jump to 0000H, outside the image, is not followed.
      {"target outside", "C3 00 00 C9", {ORIGIN}, "sii."},
      // A second entry; an entry outside the image is skipped.
      {"entries", "C9 00 C9", {ORIGIN, 0x8002, 0x1234}, "s.s"},
      // JR to 8001, the middle of LD A,18: the first decoding stays.
      {"first decoding wins", "3E 18 18 FD", {ORIGIN}, "sisi"},
      // A prefix without a row stops the path: its bytes stay data.
      {"prefix without a row", "00 ED 00", {ORIGIN}, "s.."},
      // An instruction that runs past the image end is no instruction.
      {"cut at the end", "00 21 00", {ORIGIN}, "s.."},
      // A jump into the middle of a later instruction that no path decodes
      // first: the path from the entry decodes it first.
      {"path meets an instruction", "18 01 21 3E 00 C9", {ORIGIN}, "si.sis"},
  };
  for (const Case& c : cases) expectRoles(c);
}

TEST(FlowTrace, CountsAndDeclaredData) {
  // NOP / NOP / JP 8000; the second NOP is declared data, so the path stops
  // before it.
  const std::vector<std::uint8_t> bytes = bytesOf("00 00 C3 00 80");
  std::vector<bool> declared(bytes.size());
  declared[1] = true;
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN, ORIGIN, 0x8002}, declared);
  EXPECT_EQ(roleText(trace), "s.sii");
  EXPECT_EQ(trace.codeBytes, 4u);
  EXPECT_EQ(trace.entryPoints, 2u);  // the same entry twice counts once
  EXPECT_EQ(trace.codeMask(), (std::vector<bool>{true, false, true, true, true}));
}

TEST(FlowTrace, AddressLoadedForAnIndirectJumpIsARoutine) {
  // 8000 LD HL,8006 / JP (HL) / DB 00 00 / 8006 INC A / RET
  const std::vector<std::uint8_t> direct = bytesOf("21 06 80 E9 00 00 3C C9");
  FlowTrace trace = traceFlow(direct, ORIGIN, {ORIGIN}, std::vector<bool>(direct.size()));
  EXPECT_EQ(roleText(trace), "siis..ss");
  EXPECT_EQ(trace.indirectEntries, std::vector<std::uint32_t>{0x8006});

  // The same with PUSH HL / RET instead of the jump.
  const std::vector<std::uint8_t> pushed = bytesOf("21 07 80 E5 C9 00 00 3C C9");
  trace = traceFlow(pushed, ORIGIN, {ORIGIN}, std::vector<bool>(pushed.size()));
  EXPECT_EQ(roleText(trace), "siiss..ss");

  // Without the jump the loaded address is data, even though it decodes.
  const std::vector<std::uint8_t> loaded = bytesOf("21 04 80 C9 3C C9");
  trace = traceFlow(loaded, ORIGIN, {ORIGIN}, std::vector<bool>(loaded.size()));
  EXPECT_EQ(roleText(trace), "siis..");
  EXPECT_TRUE(trace.indirectEntries.empty());
}

TEST(FlowTrace, TableOfRoutineAddresses) {
  // 8000 LD HL,800A / ADD HL,DE / LD A,(HL) / INC HL / LD H,(HL) / LD L,A / JP (HL)
  // 800A DW 8010,8012,8014 / 8010 NOP, RET / 8012 RET / DB C9 / 8014 "TEXT"
  // The third word leads to text that runs off the image: the table ends
  // after two words.
  const std::vector<std::uint8_t> bytes =
      bytesOf("21 0A 80 19 7E 23 66 6F E9 00 10 80 12 80 14 80 00 C9 C9 C9 54 45 58 54");
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(roleText(trace), "siissssss.......sss.....");
  ASSERT_EQ(trace.tables.size(), 1u);
  EXPECT_EQ(trace.tables[0].address, 0x800Au);
  EXPECT_EQ(trace.tables[0].words, 2u);
  EXPECT_EQ(trace.indirectEntries, (std::vector<std::uint32_t>{0x8010, 0x8012}));
}

TEST(FlowTrace, ImplausibleCandidatesStayData) {
  const struct {
    const char* name;
    const char* bytes;
    const char* roles;
  } cases[] = {
      // LD HL,8005 / JP (HL) / 8004 NOP / 8005 ED 00 (no row).
      {"prefix without a row", "21 05 80 E9 00 ED 00", "siis..."},
      // The candidate jumps into the middle of LD HL,nn.
      {"runs into known code", "21 05 80 E9 00 18 FA", "siis..."},
      // The candidate runs off the end of the image.
      {"no end", "21 05 80 E9 00 3C 3C", "siis..."},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    EXPECT_EQ(roleText(trace), c.roles) << c.name;
  }
}

// In a program that calls through JP (HL), routine addresses held as
// constants or in tables of words are entries when the code there passes
// the strict walk; text, fill bytes, data the code reads and stray words
// stay data.
TEST(FlowTrace, AddressConstantsInAProgramWithIndirectJumps) {
  const struct {
    const char* name;
    const char* bytes;
    const char* roles;
    std::vector<FoundEntry> found;
  } cases[] = {
      // 8000 LD BC,8008 / CALL 8007 / RET / 8007 JP (HL) / 8008 INC A / RET
      {"constant", "01 08 80 CD 07 80 C9 E9 3C C9", "siisiissss", {{0x8008, ENTRY_ADDRESS_CONSTANT, 0x8000}}},
      // The same without the JP (HL): no evidence, the constant is data.
      {"no indirect jump", "01 08 80 CD 07 80 C9 C9 3C C9", "siisiiss..", {}},
      // "AB " and a zero: text decodes as LD B,C / LD B,D / JR NZ,+0 and
      // would reach the RET, yet stays data.
      {"text", "01 08 80 CD 07 80 C9 E9 41 42 20 00 C9", "siisiiss.....", {}},
      // NOP NOP is fill, never a routine.
      {"fill", "01 08 80 CD 07 80 C9 E9 00 00 C9", "siisiiss...", {}},
      // LD A,(800B) reads the address as data.
      {"read as data", "01 0B 80 3A 0B 80 CD 0A 80 C9 E9 3C C9", "siisiisiiss..", {}},
      // LD (HL),0D / INC HL / LD (HL),80: a routine address stored a byte
      // at a time (8000 LD HL,C000 ... CALL 800C / RET / JP (HL) / 800D
      // INC A / RET).
      {"byte pair", "21 00 C0 36 0D 23 36 80 CD 0C 80 C9 E9 3C C9", "siisissisiissss",
       {{0x800D, ENTRY_ADDRESS_CONSTANT, 0x8003}}},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    EXPECT_EQ(roleText(trace), c.roles) << c.name;
    expectFound(trace, c.found, c.name);
  }
}

TEST(FlowTrace, TablesOfWordsInUnreachedBytes) {
  // 8000 LD HL,(C000) / CALL 8007 / RET / 8007 JP (HL)
  // 8008 DW 8014,8016,8018 / 800E DB 0A / DW 8016 / DB 0B ...
  // 8014 INC A / RET / 8016 DEC A / RET / 8018 INC B / RET
  const char* head = "2A 00 C0 CD 07 80 C9 E9 ";
  const std::string routines = " 3C C9 3D C9 04 C9";
  // A row of three words at stride 2: all three are routines.
  std::vector<std::uint8_t> bytes = bytesOf(std::string(head) + "14 80 16 80 18 80 00 00 00 00 00 00" + routines);
  FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(roleText(trace), "siisiiss............ssssss");
  ASSERT_EQ(trace.found.size(), 3u);
  EXPECT_EQ(trace.found[0].kind, ENTRY_DATA_WORD);
  EXPECT_EQ(trace.found[0].from, 0x8008u);

  // Structures of three bytes (a byte, then the word): stride 3.
  bytes = bytesOf(std::string(head) + "41 14 80 42 16 80 43 18 80 00 00 00" + routines);
  trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(roleText(trace), "siisiiss............ssssss");

  // Two words are no table: they stay data, and so do their routines.
  bytes = bytesOf(std::string(head) + "14 80 16 80 00 00 00 00 00 00 00 00" + routines);
  trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(roleText(trace), "siisiiss..................");

  // When the third routine fails the strict walk (it falls into NOPs), the
  // whole row is taken back.
  bytes = bytesOf(std::string(head) + "14 80 16 80 18 80 00 00 00 00 00 00 3C C9 3D C9 04 00");
  trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(roleText(trace), "siisiiss..................");
  EXPECT_TRUE(trace.found.empty());
  EXPECT_TRUE(trace.indirectEntries.empty());
}

// Constructs of hand-written ROMs, a few bytes each.
TEST(FlowTrace, HandWrittenDispatchAndInlineData) {
  const struct {
    const char* name;
    const char* bytes;
    std::uint32_t origin;
    const char* roles;
  } cases[] = {
      // 8000 CALL 8008 / "HI",0 / RET / 8007 DB FF / 8008 EX (SP),HL /
      // LD A,(HL) / INC HL / OR A / JR NZ,8009 / EX (SP),HL / RET: the text
      // after the call is data and the trace goes on behind it.
      {"inline text after CALL", "CD 08 80 48 49 00 C9 FF E3 7E 23 B7 20 FB E3 C9", 0x8000,
       "sii...s.sssssiss"},
      // 8000 CALL 8007 / "HI",0 / RET / 8007 POP HL / 8008 LD A,(HL) /
      // INC HL / OR A / JR Z,8011 / OUT (98H),A / JR 8008 / 8011 JP (HL): a
      // loop that jumps back unconditionally and is left by a jump forward.
      {"inline text read by a loop left forward", "CD 07 80 48 49 00 C9 E1 7E 23 B7 28 04 D3 98 18 F7 E9", 0x8000,
       "sii...ssssssisisis"},
      // 8000 RST 08H... at 0000: RST 08 / DB 42 / RET / fill / 0008 EX (SP),HL /
      // LD A,(HL) / INC HL / EX (SP),HL / RET: one byte behind the restart.
      {"inline byte after RST", "CF 42 C9 FF FF FF FF FF E3 7E 23 E3 C9", 0x0000, "s.s.....sssss"},
      // 8000 LD HL,800E / ADD HL,DE / JP (HL) / DB FF... / 800E JR 8012 /
      // JR 8013 / 8012 RET / 8013 INC A / RET: a table of JR rows.
      {"JR rows", "21 0E 80 19 E9 FF FF FF FF FF FF FF FF FF 18 02 18 01 C9 3C C9", 0x8000,
       "siiss.........sisisss"},
      // 8000 LD HL,800C / ADD HL,DE / LD E,(HL) / INC HL / LD D,(HL) /
      // PUSH DE / RET / DB FF... / 800C DW 8010,8011 / 8010 RET / 8011 INC A / RET.
      {"PUSH DE / RET", "21 0C 80 19 5E 23 56 D5 C9 FF FF FF 10 80 11 80 C9 3C C9", 0x8000,
       "siissssss.......sss"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    const FlowTrace trace = traceFlow(bytes, c.origin, {c.origin}, std::vector<bool>(bytes.size()));
    EXPECT_EQ(roleText(trace), c.roles) << c.name;
  }
}

// Dispatch idioms: each case pins the roles and the entries found beyond
// direct flow (address, kind, where from).
TEST(FlowTrace, DispatchIdioms) {
  const struct {
    const char* name;
    const char* bytes;
    const char* roles;
    std::vector<FoundEntry> found;
  } cases[] = {
      // 8000 PUSH HL / LD HL,8008 / EX (SP),HL / RET / DB FF FF / 8008 INC A / RET
      {"EX (SP),HL / RET", "E5 21 08 80 E3 C9 FF FF 3C C9", "ssiiss..ss",
       {{0x8008, ENTRY_LOADED_ADDRESS, 0x8001}}},
      // 8000 PUSH HL / LD HL,800A / LD A,(HL) / INC HL / LD H,(HL) / LD L,A /
      // EX (SP),HL / RET / 800A DW 800E,800F / 800E RET / 800F INC A / RET
      {"EX (SP),HL / RET through a table", "E5 21 0A 80 7E 23 66 6F E3 C9 0E 80 0F 80 C9 3C C9",
       "ssiisssss s....sss",
       {{0x800E, ENTRY_WORD_TABLE, 0x800A}, {0x800F, ENTRY_WORD_TABLE, 0x800A}}},
      // 8000 LD HL,8010 / LD (C000),HL / CALL 800B / RET / DB FF /
      // 800B LD HL,(C000) / PUSH HL / RET / 8010 INC A / RET: a routine
      // address kept in a variable that is loaded and jumped through.
      {"address in a variable", "21 10 80 22 00 C0 CD 0B 80 C9 FF 2A 00 C0 E5 C9 3C C9", "siisiisiis.siissss",
       {{0x8010, ENTRY_STORED_ADDRESS, 0x8000}}},
      // The same with INC HL before the PUSH: the variable holds no routine.
      {"variable changed before the jump", "21 11 80 22 00 C0 CD 0B 80 C9 FF 2A 00 C0 23 E5 C9 3C C9",
       "siisiisiis.siisss..", {}},
      // 8000 LD A,02 / LD (8006),A / 8005 JR 8007 (its offset patched) /
      // 8007 JR 800F / JR 8010 / JR 8011 / DB FF FF / 800F RET / RET / RET
      {"patched JR into JR rows", "3E 02 32 06 80 18 00 18 06 18 05 18 04 FF FF C9 C9 C9", "sisiisisisisi..sss",
       {{0x8009, ENTRY_PATCHED_ROW, 0x8005}, {0x800B, ENTRY_PATCHED_ROW, 0x8005}}},
      // The same without the store: the rows behind the first stay data.
      {"JR not patched", "3E 02 00 00 00 18 00 18 06 18 05 18 04 FF FF C9 C9 C9", "sissssisi......s..",
       {}},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    std::string roles = c.roles;
    roles.erase(std::remove(roles.begin(), roles.end(), ' '), roles.end());
    EXPECT_EQ(roleText(trace), roles) << c.name;
    expectFound(trace, c.found, c.name);
  }
}

// LD A,n / LD I,A puts the IM 2 vector table at n*256: its words are the
// interrupt routines, up to the first word that leads nowhere plausible.
TEST(FlowTrace, InterruptVectorTable) {
  // 8000 LD A,81H / LD I,A / IM 2 / EI / 8006 HALT / JR 8006 / FF... /
  // 8010 EI / RETI / 8013 EI / RETI / FF... / 8100 DW 8010,8013 / DW FFFF
  std::vector<std::uint8_t> bytes(0x106, 0xFF);
  const std::vector<std::uint8_t> head = bytesOf("3E 81 ED 47 ED 5E FB 76 18 FD");
  std::copy(head.begin(), head.end(), bytes.begin());
  const std::vector<std::uint8_t> handlers = bytesOf("FB ED 4D FB ED 4D");
  std::copy(handlers.begin(), handlers.end(), bytes.begin() + 0x10);
  const std::vector<std::uint8_t> table = bytesOf("10 80 13 80");
  std::copy(table.begin(), table.end(), bytes.begin() + 0x100);
  FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(roleText(trace).substr(0x10, 6), "ssissi");
  ASSERT_EQ(trace.found.size(), 2u);
  EXPECT_EQ(trace.found[0].address, 0x8010u);
  EXPECT_EQ(trace.found[0].kind, ENTRY_INTERRUPT_VECTOR);
  EXPECT_EQ(trace.found[0].from, 0x8100u);
  EXPECT_EQ(trace.found[1].address, 0x8013u);
  ASSERT_EQ(trace.tables.size(), 1u);
  EXPECT_EQ(trace.tables[0].address, 0x8100u);
  EXPECT_EQ(trace.tables[0].words, 2u);

  // INC A between the load and LD I,A: the base is not 81H, nothing found.
  bytes[2] = 0x3C;
  bytes[3] = 0xED;
  bytes[4] = 0x47;
  bytes[5] = 0xFB;
  bytes[6] = 0x76;
  bytes[7] = 0x18;
  bytes[8] = 0xFE;
  trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_TRUE(trace.tables.empty());
  // The routines may still be taken as unreached code, never as vectors.
  for (const FoundEntry& entry : trace.found) EXPECT_NE(entry.kind, ENTRY_INTERRUPT_VECTOR);
}

// Where the trace goes on behind inline data is an entry found from the
// routine that reads the data; an unreached epilogue behind an endless loop
// is code.
TEST(FlowTrace, InlineDataEntriesAndEpilogues) {
  // 8000 CALL 8008 / "HI",0 / RET / DB FF / 8008 EX (SP),HL / LD A,(HL) /
  // INC HL / OR A / JR NZ,8009 / EX (SP),HL / RET
  std::vector<std::uint8_t> bytes = bytesOf("CD 08 80 48 49 00 C9 FF E3 7E 23 B7 20 FB E3 C9");
  FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  ASSERT_EQ(trace.found.size(), 1u);
  EXPECT_EQ(trace.found[0].address, 0x8006u);
  EXPECT_EQ(trace.found[0].kind, ENTRY_INLINE_CALL);
  EXPECT_EQ(trace.found[0].from, 0x8008u);

  const Case cases[] = {
      // 8000 JR 8000 / INC SP / POP IX / RET / "ABC",0
      {"epilogue behind a loop", "18 FE 33 DD E1 C9 41 42 43 00", {ORIGIN}, "sissis...."},
      // INC A does not restore the stack: data.
      {"no epilogue", "18 FE 3C C9 41 42 43 00", {ORIGIN}, "si......"},
      // Behind a RET, not a loop: data.
      {"behind a return", "C9 33 C9 41 42 43 00", {ORIGIN}, "s......"},
  };
  for (const Case& c : cases) {
    bytes = bytesOf(c.bytes);
    trace = traceFlow(bytes, ORIGIN, c.entries, std::vector<bool>(bytes.size()));
    EXPECT_EQ(roleText(trace), c.roles) << c.name;
  }
}

TEST(FlowTrace, FillBytesNeverStartAProcessorEntry) {
  // 0000 RET, FFH up to 0038H, 0038 EI / RETI: 0008H to 0030H are fill.
  std::vector<std::uint8_t> bytes(0x3B, 0xFF);
  bytes[0] = 0xC9;
  bytes[0x38] = 0xFB;
  bytes[0x39] = 0xED;
  bytes[0x3A] = 0x4D;
  const FlowTrace trace = traceFlow(bytes, 0, {0}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(roleText(trace), "s" + std::string(0x37, '.') + "ssi");
  ASSERT_EQ(trace.found.size(), 1u);
  EXPECT_EQ(trace.found[0].address, 0x38u);
  EXPECT_EQ(trace.found[0].kind, ENTRY_PROCESSOR);
}

// Entries the image names (a cartridge header's handlers) are followed as
// surely as the given ones, even where the code there looks weak, and are
// reported with how they were found, also where a given entry already led.
//   8000 DB FFH / 8001 NOP / NOP / RET / 8004 RET
TEST(FlowTrace, EntriesTheImageNames) {
  const std::vector<std::uint8_t> bytes = bytesOf("FF 00 00 C9 C9");
  const std::vector<FoundEntry> named = {{0x8001, ENTRY_CARTRIDGE_HEADER, ORIGIN},
                                         {0x8004, ENTRY_CARTRIDGE_HEADER, ORIGIN},
                                         {0x9000, ENTRY_CARTRIDGE_HEADER, ORIGIN}};
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {0x8004}, std::vector<bool>(bytes.size()), named);
  EXPECT_EQ(roleText(trace), ".ssss");
  EXPECT_EQ(trace.entryPoints, 2u);
  expectFound(trace, {named[0], named[1]}, "named");
}

// A table of names and routine addresses (a monitor's commands): each name
// ends with a letter that has bit 7 set or with a zero, a word behind it.
// Three such records make a table; fewer, or one word that leads nowhere
// plausible, leave every word data.
//   8000 LD HL,8004 / RET / 8004 "A","B"+80H,DW 8011H / "C","D"+80H,DW 8013H /
//   "EF",0,DW 8015H / 8011 INC A / RET / 8013 DEC A / RET / 8015 XOR A / RET
TEST(FlowTrace, TableOfNamesAndRoutineAddresses) {
  const Case cases[] = {
      {"three records", "21 04 80 C9 41 C2 11 80 43 C4 13 80 45 46 00 15 80 3C C9 3D C9 AF C9", {ORIGIN},
       "siis.............ssssss"},
      // The third name is one letter: two records are no table.
      {"two records", "21 04 80 C9 41 C2 11 80 43 C4 13 80 45 00 15 80 3C C9 3D C9 AF C9", {ORIGIN},
       "siis.................."},
      // The third routine is no instruction (ED FF): none is kept.
      {"one word leads nowhere", "21 04 80 C9 41 C2 11 80 43 C4 13 80 45 46 00 15 80 3C C9 3D C9 ED FF", {ORIGIN},
       "siis..................."},
  };
  for (const Case& c : cases) expectRoles(c);
  const std::vector<std::uint8_t> bytes = bytesOf(cases[0].bytes);
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  expectFound(trace,
              {{0x8011, ENTRY_NAME_TABLE, 0x8006}, {0x8013, ENTRY_NAME_TABLE, 0x800A}, {0x8015, ENTRY_NAME_TABLE, 0x800F}},
              "three records");
}

// Unreached bytes between code that decode exactly up to the code behind
// them, ending in a jump or return, are code no path reaches; text and
// runs that end otherwise stay data.
TEST(FlowTrace, UnreachedCodeBetweenCode) {
  const Case cases[] = {
      // 8000 JR 8004 / 8002 INC SP / RET (an epilogue behind a jump) / 8004 RET
      {"epilogue", "18 02 33 C9 C9", {ORIGIN}, "sisss"},
      // The same run ending in INC A, which would fall into the RET: data.
      {"falls through", "18 02 33 3C C9", {ORIGIN}, "si..s"},
      // "ABC" decodes as LD B,C / LD B,D / LD B,E and ends in RET: text stays data.
      {"text", "18 04 41 42 43 C9 C9", {ORIGIN}, "si....s"},
      // A run at the image end has no code behind it: data.
      {"at the end", "C9 33 C9", {ORIGIN}, "s.."},
  };
  for (const Case& c : cases) expectRoles(c);
}

// Each byte is decoded a bounded number of times, so a full 64 KB image
// traces at once; the bound only catches a quadratic walk.
TEST(FlowTrace, FullImageOfNops) {
  const std::vector<std::uint8_t> bytes(0x10000, 0x00);
  const FlowTrace trace = traceFlow(bytes, 0, {0}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(trace.codeBytes, 0x10000u);
}
// Ten thousand entry vectors that all lead into NOPs running off the image:
// each is refused, and the walk to the end is made once, not once a vector.
TEST(FlowTrace, RefusedPathsAreNotWalkedAgain) {
  std::vector<std::uint8_t> bytes(0x10000, 0x00);
  bytes[0] = 0xC9;
  for (std::size_t i = 1; i + 3 <= 30001; i += 3) {
    bytes[i] = 0xC3;
    bytes[i + 1] = 0x00;
    bytes[i + 2] = 0x80;
  }
  const FlowTrace trace = traceFlow(bytes, 0, {0}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(trace.codeBytes, 1u);
  EXPECT_TRUE(trace.indirectEntries.empty());
}
}  // namespace
namespace {
// Inputs built to make candidate walks expensive. The trace must do work
// in proportion to the image: the bound is generous (a real program needs
// a few decodings a byte) and only growth with the square of the size could
// pass it.
constexpr std::uint64_t WORK_PER_BYTE = 200;

// 0000 JP (HL), so that words in data count; then rows of words, each
// leading to a stub JP into one shared region of `JP NZ` whose every branch
// ends in a prefix without an instruction: each candidate walks the whole
// region before it fails.
std::vector<std::uint8_t> branchyCandidates(std::size_t size, std::size_t region) {
  std::vector<std::uint8_t> bytes(size, 0xC9);
  bytes[0] = 0xE9;
  const std::size_t regionStart = size - 3 * region - 4;
  const std::size_t failing = size - 2;
  for (std::size_t i = 0; i < region; ++i) {
    bytes[regionStart + 3 * i] = 0xC2;
    bytes[regionStart + 3 * i + 1] = static_cast<std::uint8_t>(failing & 0xFF);
    bytes[regionStart + 3 * i + 2] = static_cast<std::uint8_t>(failing >> 8);
  }
  bytes[failing] = 0xED;
  bytes[failing + 1] = 0x00;
  // Words and stubs: a word at w points to a stub JP regionStart.
  const std::size_t count = (regionStart - 2) / 5;
  const std::size_t stubs = 2 + 2 * count;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t stub = stubs + 3 * i;
    bytes[2 + 2 * i] = static_cast<std::uint8_t>(stub & 0xFF);
    bytes[3 + 2 * i] = static_cast<std::uint8_t>(stub >> 8);
    bytes[stub] = 0xC3;
    bytes[stub + 1] = static_cast<std::uint8_t>(regionStart & 0xFF);
    bytes[stub + 2] = static_cast<std::uint8_t>(regionStart >> 8);
  }
  return bytes;
}

// Random bytes behind a JP (HL): every word is a candidate in some row.
std::vector<std::uint8_t> randomBehindIndirectJump(std::size_t size, std::size_t) {
  std::mt19937 random(20261215);
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
  bytes[0] = 0xE9;
  return bytes;
}

// One straight line of LD HL,nn, each naming an unreached RET behind the
// line, and a JP (HL) at its end: every load is looked at for a dispatch
// and for an address constant.
std::vector<std::uint8_t> loadsOfConstants(std::size_t size, std::size_t) {
  std::vector<std::uint8_t> bytes(size, 0xC9);
  const std::size_t line = size / 2 / 3 * 3;
  for (std::size_t at = 0; at < line; at += 3) {
    const std::size_t target = line + 1 + at / 3 * 2;
    bytes[at] = 0x21;
    bytes[at + 1] = static_cast<std::uint8_t>(target & 0xFF);
    bytes[at + 2] = static_cast<std::uint8_t>(target >> 8);
  }
  bytes[line] = 0xE9;
  return bytes;
}

TEST(FlowTraceGrowth, WorkStaysInProportionToTheImage) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> (*make)(std::size_t, std::size_t);
  } inputs[] = {
      {"branchy candidates", branchyCandidates},
      {"random bytes", randomBehindIndirectJump},
      {"loads of constants", loadsOfConstants},
  };
  for (const auto& input : inputs) {
    for (std::size_t size : {0x4000u, 0x8000u}) {
      const std::vector<std::uint8_t> bytes = input.make(size, 3000);
      const FlowTrace trace = traceFlow(bytes, 0, {0}, std::vector<bool>(bytes.size()));
      EXPECT_LE(trace.decoded, WORK_PER_BYTE * size) << input.name << " " << size;
      EXPECT_GT(trace.decoded, 0u) << input.name;
    }
  }
}
}  // namespace
