// The code model on small fixtures: routines score as code; text, word
// tables, bitmaps, fill and random bytes do not; each rule that keeps bytes
// from being code refuses on its own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/code_model.h"
#include "trace/code_model_table.h"
#include "trace/flow_trace.h"

namespace {
using tracer::Piece;
constexpr std::uint32_t ORIGIN = 0x8000;

std::vector<Piece> piecesOf(const std::vector<std::uint8_t>& bytes) {
  const tracer::Evidence evidence(bytes, ORIGIN, std::vector<bool>(bytes.size()));
  tracer::CodeModelScratch scratch;
  return tracer::judgeRegion(evidence, 0, bytes.size(), scratch);
}

// Whether the model does not reject the piece (data must score below even
// the lower threshold).
bool isCode(const Piece& piece) {
  return piece.refusal == tracer::REFUSAL_NONE && piece.score >= tracer::LISTED_CODE_THRESHOLD;
}

struct ScoreCase {
  const char* name;
  const char* bytes;
  bool code;
};

TEST(CodeModel, RoutinesScoreAsCodeAndDataDoesNot) {
  const ScoreCase cases[] = {
      // PUSH IX / LD IX,0 / ADD IX,SP / LD A,(IX+4) / ADD A,5 / LD L,A / LD H,0 / POP IX / RET
      {"compiled routine", "DD E5 DD 21 00 00 DD 39 DD 7E 04 C6 05 6F 26 00 DD E1 C9", true},
      // LD HL,9000 / LD DE,0 / LD BC,10 / LDIR / RET
      {"block copy", "21 00 90 11 00 00 01 10 00 ED B0 C9", true},
      {"text", "50 52 45 53 53 20 41 4E 59 20 4B 45 59 00", false},
      {"text ending in RET by chance", "48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 C9", false},
      {"word table", "00 90 10 90 20 90 30 90 40 90 50 90 60 90 C9", false},
      {"bitmap", "3C 42 81 A5 81 99 42 3C 18 3C 7E FF 7E 3C 18 00", false},
      {"fill", "00 00 00 00 00 00", false},
      {"fill of RST 38H", "FF FF FF FF", false},
      {"fill of another byte", "E5 E5 E5 E5 E5", false},
  };
  for (const ScoreCase& c : cases) {
    const std::vector<Piece> pieces = piecesOf(bytesOf(c.bytes));
    ASSERT_FALSE(pieces.empty()) << c.name;
    bool anyCode = false;
    bool allCode = true;
    for (const Piece& piece : pieces) {
      anyCode = anyCode || isCode(piece);
      allCode = allCode && isCode(piece);
    }
    if (c.code) {
      EXPECT_TRUE(allCode) << c.name << ": first piece score " << pieces[0].score;
    } else {
      EXPECT_FALSE(anyCode) << c.name << ": first piece score " << pieces[0].score;
    }
  }
}

// Random bytes, in pieces of the sizes unreached data comes in: hardly any
// piece that keeps the rules scores as code.
TEST(CodeModel, RandomBytesAreNotCode) {
  std::mt19937 random(7);
  std::size_t pieces = 0;
  std::size_t code = 0;
  for (int run = 0; run < 200; ++run) {
    std::vector<std::uint8_t> bytes(16 + random() % 64);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    for (const Piece& piece : piecesOf(bytes)) {
      ++pieces;
      code += isCode(piece) ? 1 : 0;
    }
  }
  EXPECT_GT(pieces, 200u);
  EXPECT_LT(code * 50, pieces) << code << " of " << pieces;
}

struct RefusalCase {
  const char* name;
  const char* bytes;
  tracer::Refusal refusal;
};

TEST(CodeModel, EachRuleRefusesOnItsOwn) {
  const RefusalCase cases[] = {
      // LD A,1 / RET: nothing to refuse.
      {"routine", "3E 01 C9", tracer::REFUSAL_NONE},
      {"no such instruction (ED FF)", "3E 01 ED FF C9", tracer::REFUSAL_DECODE},
      {"an instruction over the end", "3E 01 C3 00", tracer::REFUSAL_DECODE},
      {"undocumented SLL B", "3E 01 CB 30 C9", tracer::REFUSAL_UNDOCUMENTED},
      {"undocumented LD IXH,5", "3E 01 DD 26 05 C9", tracer::REFUSAL_UNDOCUMENTED},
      {"falls off into data", "3E 01 3C", tracer::REFUSAL_END},
      // LD HL,8000 / JR 8001: into the middle of the load.
      {"jump into an instruction", "21 00 80 18 FC", tracer::REFUSAL_MIDDLE},
      {"NOP twice", "3E 01 00 00 C9", tracer::REFUSAL_FILL},
      {"one byte over and over", "C9 C9 C9 C9", tracer::REFUSAL_FILL},
  };
  for (const RefusalCase& c : cases) {
    const std::vector<Piece> pieces = piecesOf(bytesOf(c.bytes));
    ASSERT_FALSE(pieces.empty()) << c.name;
    EXPECT_EQ(pieces[0].refusal, c.refusal) << c.name;
  }
}

// A const table in front of a routine nothing calls: decoding falls in step
// with the routine somewhere in the table, behind a refused instruction, and
// the table's bytes there would ride on the routine's score. Their own
// scores cut them off as noise; the routine stays code.
TEST(CodeModel, NoiseInFrontOfARoutineIsCutOff) {
  const std::string noise = "DC A3 65 F8 8C F1 8A F0 B7 31 3B 8D 42 78 D6 E8 03 9B 10 94 A0 FF 9A EA 5E 21 8B 97 79";
  // PUSH IX / LD IX,0 / ADD IX,SP / LD IY,-8 / ADD IY,SP / LD SP,IY / ... /
  // LD SP,IX / POP IX / RET: 22 instructions.
  const std::string routine =
      "DD E5 DD 21 00 00 DD 39 FD 21 F8 FF FD 39 FD F9 DD 75 FE DD 74 FF 01 00 00 69 60 29 29 "
      "DD 7E FE 85 DD 77 F8 DD 7E FF 8C DD 77 F9 DD F9 DD E1 C9";
  const std::vector<std::uint8_t> bytes = bytesOf("ED 26 " + noise + " " + routine);
  const std::size_t routineAt = 2 + bytesOf(noise).size();
  const std::vector<Piece> pieces = piecesOf(bytes);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].refusal, tracer::REFUSAL_DECODE);
  EXPECT_EQ(pieces[1].refusal, tracer::REFUSAL_HEAD);
  EXPECT_EQ(pieces[1].first, 1u);  // the byte behind the refused prefix
  EXPECT_TRUE(isCode(pieces[2]));
  EXPECT_EQ(pieces[2].end, bytes.size());
  // The cut falls at most one or two short instructions in front of the routine.
  EXPECT_LE(pieces[2].first, routineAt);
  EXPECT_GE(pieces[2].first + 2, routineAt);
}

// Where the routine jumps back into what would be cut, the bytes there are
// no noise to it: nothing is cut (the routine above with JR NZ back to the
// first byte behind the refused prefix after its ADD IX,SP).
TEST(CodeModel, AHeadTheRunJumpsIntoIsKept) {
  const std::string noise = "DC A3 65 F8 8C F1 8A F0 B7 31 3B 8D 42 78 D6 E8 03 9B 10 94 A0 FF 9A EA 5E 21 8B 97 79";
  const std::string routine =
      "DD E5 DD 21 00 00 DD 39 20 D8 FD 21 F8 FF FD 39 FD F9 DD 75 FE DD 74 FF 01 00 00 69 60 29 29 "
      "DD 7E FE 85 DD 77 F8 DD 7E FF 8C DD 77 F9 DD F9 DD E1 C9";
  const std::vector<std::uint8_t> bytes = bytesOf("ED 26 " + noise + " " + routine);
  ASSERT_EQ(bytes[2 + bytesOf(noise).size() + 8], 0x20);  // JR NZ to offset 1
  const std::vector<Piece> pieces = piecesOf(bytes);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].refusal, tracer::REFUSAL_DECODE);
  EXPECT_EQ(pieces[1].first, 1u);
  EXPECT_EQ(pieces[1].end, bytes.size());
  EXPECT_NE(pieces[1].refusal, tracer::REFUSAL_HEAD);
}

// The model's table keeps every undocumented form out: SLL, the halves of
// IX and IY, DD CB on a register, the ED forms without a row of their own.
TEST(CodeModel, ClassesRefuseUndocumentedForms) {
  EXPECT_EQ(tracer::instructionClass(0xCB, 0x37, 0), tracer::CLASS_REFUSED);
  EXPECT_EQ(tracer::instructionClass(0xFD, 0x6C, 0), tracer::CLASS_REFUSED);
  EXPECT_EQ(tracer::instructionClass(0xDD, 0xCB, 0x00), tracer::CLASS_REFUSED);
  EXPECT_EQ(tracer::instructionClass(0xED, 0x4C, 0), tracer::CLASS_REFUSED);
  EXPECT_EQ(tracer::instructionClass(0xED, 0x70, 0), tracer::CLASS_REFUSED);
  EXPECT_NE(tracer::instructionClass(0xDD, 0xCB, 0x46), tracer::CLASS_REFUSED);  // BIT 0,(IX+d)
  EXPECT_NE(tracer::instructionClass(0xED, 0xB0, 0), tracer::CLASS_REFUSED);     // LDIR
  EXPECT_NE(tracer::instructionClass(0xC9, 0, 0), tracer::CLASS_REFUSED);
}

// The whole trace: a routine nothing calls becomes code, taken by the code
// model; the text behind it stays data.
//   8000 LD A,1 / RET / 8003 the compiled routine above / 8016 "PRESS ANY KEY",0
TEST(CodeModel, TraceTakesAnUnreachedRoutineButNotItsText) {
  const std::vector<std::uint8_t> bytes = bytesOf(
      "3E 01 C9 DD E5 DD 21 00 00 DD 39 DD 7E 04 C6 05 6F 26 00 DD E1 C9 "
      "50 52 45 53 53 20 41 4E 59 20 4B 45 59 00");
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  std::string roles;
  for (ByteRole role : trace.roles) roles += role == ROLE_START ? 's' : role == ROLE_INSIDE ? 'i' : '.';
  EXPECT_EQ(roles, "sissisiiisisiisissisis..............");
  ASSERT_EQ(trace.found.size(), 1u);
  EXPECT_EQ(trace.found[0].address, 0x8003u);
  EXPECT_EQ(trace.found[0].kind, ENTRY_CODE_MODEL);
  EXPECT_EQ(trace.found[0].from, 0x8015u);
}
}  // namespace
