#include "front/code_start_memo.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
// Steps applied one by one, as an analysis pass meets them line by line.
std::uint32_t stepByStep(const std::vector<CodeStartEffect>& steps, std::uint32_t codeStart) {
  for (const CodeStartEffect& step : steps) codeStart = step.applyTo(codeStart);
  return codeStart;
}

TEST(CodeStartEffect, OneStep) {
  const struct {
    CodeStartEffect effect;
    std::uint32_t before;
    std::uint32_t after;
  } cases[] = {
      {{false, UINT32_MAX}, 0x8000, 0x8000},  // no target
      {{false, 0x7000}, 0x8000, 0x7000},      // a jump below lowers the start
      {{false, 0x9000}, 0x8000, 0x8000},      // one above leaves it
      {{true, 0x9000}, 0x8000, 0x9000},       // into a data area: its end, even above
      {{true, 0x7000}, 0x8000, 0x7000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.effect.applyTo(c.before), c.after);
}

// Folding a run of steps from either end gives what applying them one by one
// gives, for every start: what lets a pass take the rest of an earlier one.
TEST(CodeStartEffect, FoldedRunsEqualStepByStep) {
  std::mt19937 random(15);
  for (int round = 0; round < 2000; ++round) {
    std::vector<CodeStartEffect> steps(random() % 8);
    for (CodeStartEffect& step : steps) {
      const unsigned pick = random() % 3;
      step = pick == 0 ? CodeStartEffect{} : CodeStartEffect{pick == 2, static_cast<std::uint32_t>(random() % 64)};
    }
    CodeStartEffect forward;
    for (const CodeStartEffect& step : steps) forward = forward.then(step);
    CodeStartEffect backward;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) backward = it->then(backward);
    for (std::uint32_t start = 0; start < 70; ++start) {
      ASSERT_EQ(forward.applyTo(start), stepByStep(steps, start)) << round;
      ASSERT_EQ(backward.applyTo(start), stepByStep(steps, start)) << round;
    }
  }
}

TEST(CodeStartMemo, RemembersOnlyRecordedBoundariesInsideItsSize) {
  CodeStartMemo memo;
  memo.reset(4);
  EXPECT_FALSE(memo.known(0));
  memo.record(2, {true, 0x10});
  memo.record(9, {false, 0x20});  // beyond the size: ignored
  EXPECT_TRUE(memo.known(2));
  EXPECT_FALSE(memo.known(9));
  EXPECT_TRUE(memo.restFrom(2).assigns);
  EXPECT_EQ(memo.restFrom(2).value, 0x10u);
  memo.reset(4);
  EXPECT_FALSE(memo.known(2));
}
}  // namespace
