// Rows of jump vectors that are not plain JP nn rows, and jumps standing
// between the restart vectors of page zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/flow_trace.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;

struct Found {
  std::uint32_t address;
  EntryKind kind;
  std::uint32_t from;
};

struct RowCase {
  const char* name;
  const char* bytes;  // at ORIGIN, entered there
  std::vector<Found> found;
};

// 8000 RET, then the rows; every JP leads to a RET behind them.
const RowCase ROW_CASES[] = {
    // EI / JP 800D, EI / JP 800E, DI / JP 800F at four-byte steps.
    {"interrupts set before each jump", "C9 FB C3 0D 80 FB C3 0E 80 F3 C3 0F 80 C9 C9 C9",
     {{0x8001, ENTRY_FLAGGED_VECTOR, 0x8001},
      {0x8005, ENTRY_FLAGGED_VECTOR, 0x8001},
      {0x8009, ENTRY_FLAGGED_VECTOR, 0x8001}}},
    // JP 800E, JP 800F, SCF / JP 8010, JP 8011: too few plain jumps in a
    // row for a vector row of their own.
    {"a row broken by SCF / JP", "C9 C3 0E 80 C3 0F 80 37 C3 10 80 C3 11 80 C9 C9 C9 C9",
     {{0x8001, ENTRY_JUMP_VECTOR, 0x8001},
      {0x8004, ENTRY_JUMP_VECTOR, 0x8001},
      {0x8007, ENTRY_FLAGGED_VECTOR, 0x8001},
      {0x800B, ENTRY_JUMP_VECTOR, 0x8001}}},
    // Three and four JP 801B on both sides of XOR A / JP 801B: the plain
    // rows are found as before, and the entry between them joins them.
    {"a flagged entry between two plain rows",
     "C9 C3 1B 80 C3 1B 80 C3 1B 80 AF C3 1B 80 C3 1B 80 C3 1B 80 C3 1B 80 00 00 00 00 C9",
     {{0x8001, ENTRY_JUMP_VECTOR, 0x8001},
      {0x8004, ENTRY_JUMP_VECTOR, 0x8001},
      {0x8007, ENTRY_JUMP_VECTOR, 0x8001},
      {0x800B, ENTRY_JUMP_VECTOR, 0x800B},
      {0x800E, ENTRY_JUMP_VECTOR, 0x800B},
      {0x8011, ENTRY_JUMP_VECTOR, 0x800B},
      {0x8014, ENTRY_JUMP_VECTOR, 0x800B},
      {0x800A, ENTRY_FLAGGED_VECTOR, 0x800A}}},
    // A row that ends with the image's last byte.
    {"a row at the end of the image", "C9 FB C3 00 80 FB C3 00 80 FB C3 00 80",
     {{0x8001, ENTRY_FLAGGED_VECTOR, 0x8001},
      {0x8005, ENTRY_FLAGGED_VECTOR, 0x8001},
      {0x8009, ENTRY_FLAGGED_VECTOR, 0x8001}}},
    // Two entries are no row.
    {"two entries", "C9 FB C3 0A 80 FB C3 0A 80 C9", {}},
    // A setter in front of a JP that leads outside the image is no entry.
    {"jump out of the image", "C9 FB C3 00 10 FB C3 00 10 FB C3 00 10", {}},
};

TEST(TraceVectorRows, RowsOfFlaggedEntries) {
  for (const RowCase& c : ROW_CASES) {
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    // What the code model reads in the unreached bytes is its own finding.
    std::erase_if(trace.found, [](const FoundEntry& entry) {
      return entry.kind == ENTRY_CODE_MODEL || entry.kind == ENTRY_LISTED_CODE;
    });
    ASSERT_EQ(trace.found.size(), c.found.size()) << c.name;
    for (std::size_t i = 0; i < c.found.size(); ++i) {
      EXPECT_EQ(trace.found[i].address, c.found[i].address) << c.name << " " << i;
      EXPECT_EQ(trace.found[i].kind, c.found[i].kind) << c.name << " " << i;
      EXPECT_EQ(trace.found[i].from, c.found[i].from) << c.name << " " << i;
    }
    for (const Found& f : c.found) {
      EXPECT_EQ(trace.roles[f.address - ORIGIN], ROLE_START) << c.name;
    }
  }
}

// Page zero: 0000 JP 0040, a JP at each restart vector 0008H and 0010H and
// another behind each at 000CH and 0014H; FFH fill up to 0040H, where
// every jump leads to a RET.
std::vector<std::uint8_t> pageZero(bool secondGap) {
  std::vector<std::uint8_t> bytes(0x41, 0xFF);
  const std::vector<std::uint8_t> jump = {0xC3, 0x40, 0x00};
  for (std::size_t at : {0x00, 0x08, 0x0C, 0x10, 0x14}) {
    if (at == 0x14 && !secondGap) continue;
    std::copy(jump.begin(), jump.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }
  bytes[0x40] = 0xC9;
  return bytes;
}

TEST(TraceVectorRows, JumpsBetweenRestartVectors) {
  const std::vector<std::uint8_t> bytes = pageZero(true);
  const FlowTrace trace = traceFlow(bytes, 0, {0}, std::vector<bool>(bytes.size()));
  std::vector<std::uint32_t> gaps;
  for (const FoundEntry& entry : trace.found) {
    if (entry.kind != ENTRY_RESTART_GAP) continue;
    gaps.push_back(entry.address);
    EXPECT_EQ(entry.from, entry.address - 4) << entry.address;
  }
  EXPECT_EQ(gaps, (std::vector<std::uint32_t>{0x0C, 0x14}));
  EXPECT_EQ(trace.roles[0x0C], ROLE_START);
  EXPECT_EQ(trace.roles[0x14], ROLE_START);
}

TEST(TraceVectorRows, OneJumpBetweenRestartsOrAnotherOriginIsNoRow) {
  const std::vector<std::uint8_t> lone = pageZero(false);
  const FlowTrace one = traceFlow(lone, 0, {0}, std::vector<bool>(lone.size()));
  for (const FoundEntry& entry : one.found) EXPECT_NE(entry.kind, ENTRY_RESTART_GAP) << entry.address;
  EXPECT_EQ(one.roles[0x0C], ROLE_DATA);
  // The same bytes at 8000H are no page zero.
  std::vector<std::uint8_t> moved = pageZero(true);
  for (std::size_t at : {0x01, 0x09, 0x0D, 0x11, 0x15}) moved[at + 1] = 0x80;
  const FlowTrace elsewhere = traceFlow(moved, ORIGIN, {ORIGIN}, std::vector<bool>(moved.size()));
  for (const FoundEntry& entry : elsewhere.found) EXPECT_NE(entry.kind, ENTRY_RESTART_GAP) << entry.address;
}
}  // namespace
