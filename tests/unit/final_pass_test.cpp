// The one walk of the final pass: which lines a sink receives, in which
// order, and the targets the records keep as values.
#include <gtest/gtest.h>

#include <sstream>
#include <span>
#include <string>
#include <vector>

#include "front/run.h"
#include "labels/cross_reference.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "listing/final_pass.h"
#include "listing/line_sink.h"
#include "listing/reference_collector.h"

namespace {
// What a sink saw of one line.
struct Seen {
  ListingLineKind kind;
  DataLineKind data;
  std::uint32_t address;
  std::string label;
  std::string text;  // mnemonic and operands
  std::string target;
  std::uint32_t targetAddress;
  // The reference letter ('J', 'W', 'C', 'R' in these tests), or 0 when the line refers to
  // nothing.
  char how;
  std::string labelComment;
};

// Logs begin and end into calls and copies every line, with its label comment copied into an owned
// string, so the tests can inspect them after the walk.
class RecordingSink : public LineSink {
 public:
  void begin() override { calls += "begin "; }
  void line(const ListingLine& line) override {
    const LineRecord& r = line.record;
    // Mnemonic and operands are joined with nothing between them, so expected texts hold only
    // separators stored in the fields, such as the tab and comma in LD\tHL,TABLE+1.
    seen.push_back({line.kind, line.data, r.address, r.label, r.mnemonic + r.operand1 + r.operand2,
                    r.referenceLabel, r.referenceAddress, r.referenceHow, std::string(line.labelComment)});
  }
  void end() override { calls += "end"; }

  std::string calls;
  std::vector<Seen> seen;
};

class FinalPassTest : public testing::Test {
 protected:
  // Sends the run's console output to console_, which lives as long as the fixture.
  void SetUp() override { run_.console = Console(console_); }
  // Sizes the image to the bytes and copies them in; end is inclusive, so start 8000H with 5 bytes
  // gives end 8004H.
  void load(std::uint32_t start, const std::vector<std::uint8_t>& bytes) {
    MemoryImage& image = run_.image;
    image.allocate(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), image.data.begin());
    image.start = start;
    image.length = static_cast<std::uint32_t>(bytes.size());
    image.end = start + image.length - 1;
    run_.pass.currentAddress = start;
  }
  void walk(LineSink& sink) { walkFinalPass(finalPassInputOf(run_), sink); }

  ::Run run_;
  std::ostringstream console_;
};

TEST_F(FinalPassTest, LabelledLinesComeAsLabelReferencesAndStatement) {
  // 8000: JP 8004H; NOP; 8004: RET
  load(0x8000, {0xC3, 0x04, 0x80, 0x00, 0xC9});
  ASSERT_EQ(addSymbolLabel(run_.labels, "DONE", "the end", 0x8004), 0);
  run_.options.listReferences = true;
  RecordingSink sink;
  walk(sink);
  EXPECT_EQ(sink.calls, "begin end");
  // JP and NOP come first, then for 8004H a label line, its references line, and the RET carrying
  // the label.
  ASSERT_EQ(sink.seen.size(), 5u);
  EXPECT_EQ(sink.seen[0].kind, LINE_INSTRUCTION);
  EXPECT_EQ(sink.seen[0].text, "JPDONE");
  EXPECT_EQ(sink.seen[0].target, "DONE");
  EXPECT_EQ(sink.seen[0].targetAddress, 0x8004u);
  EXPECT_EQ(sink.seen[0].how, 'J');
  EXPECT_EQ(sink.seen[1].kind, LINE_INSTRUCTION);
  EXPECT_EQ(sink.seen[1].how, 0);
  EXPECT_EQ(sink.seen[2].kind, LINE_LABEL);
  EXPECT_EQ(sink.seen[2].label, "DONE");
  EXPECT_EQ(sink.seen[2].labelComment, "the end");
  EXPECT_EQ(sink.seen[3].kind, LINE_REFERENCES);
  EXPECT_EQ(sink.seen[3].label, "DONE");
  EXPECT_EQ(sink.seen[4].kind, LINE_INSTRUCTION);
  EXPECT_EQ(sink.seen[4].label, "DONE");
  EXPECT_EQ(sink.seen[4].address, 0x8004u);
}

TEST_F(FinalPassTest, WithoutCrossReferenceNoReferenceLine) {
  load(0x8000, {0xC9});
  ASSERT_TRUE(addNamedLabel(run_.labels, "HERE", 0x8000));
  RecordingSink sink;
  walk(sink);
  ASSERT_EQ(sink.seen.size(), 2u);
  EXPECT_EQ(sink.seen[0].kind, LINE_LABEL);
  // addNamedLabel gives no comment, so the label line's comment is empty.
  EXPECT_EQ(sink.seen[0].labelComment, "");
  EXPECT_EQ(sink.seen[1].kind, LINE_INSTRUCTION);
}

TEST_F(FinalPassTest, DataLinesSayTheirKindAndWordsTheirTarget) {
  // 8000: LD HL,TABLE+1; 8003: a word area naming 8000H, then a text area.
  load(0x8000, {0x21, 0x04, 0x80, 0x00, 0x80, 0x41, 0x42});
  ASSERT_TRUE(addNamedLabel(run_.labels, "TABLE", 0x8003));
  ASSERT_TRUE(addNamedLabel(run_.labels, "CODE", 0x8000));
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_WORDS, 0x8003, 2, 0), 0);
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_STRING, 0x8005, 2, 0), 0);
  RecordingSink sink;
  walk(sink);
  std::vector<Seen> statements;
  for (const Seen& s : sink.seen) {
    // Label lines are dropped so the indices count statements only.
    if (s.kind != LINE_LABEL) statements.push_back(s);
  }
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[0].kind, LINE_INSTRUCTION);
  EXPECT_EQ(statements[0].text, "LD\tHL,TABLE+1");
  EXPECT_EQ(statements[0].target, "TABLE");
  // The address is the operand's value TABLE+1, 8004H, while the target names TABLE at 8003H.
  EXPECT_EQ(statements[0].targetAddress, 0x8004u);
  EXPECT_EQ(statements[0].how, 'W');
  EXPECT_EQ(statements[1].kind, LINE_DATA);
  EXPECT_EQ(statements[1].data, DATA_WORDS);
  EXPECT_EQ(statements[1].text, "DWCODE");
  EXPECT_EQ(statements[1].target, "CODE");
  EXPECT_EQ(statements[1].targetAddress, 0x8000u);
  EXPECT_EQ(statements[1].how, 'W');
  EXPECT_EQ(statements[2].data, DATA_TEXT);
  EXPECT_EQ(statements[2].text, "DB\"AB\"");
}

TEST_F(FinalPassTest, GapIsOneLine) {
  load(0x8000, {0xC9, 0x00, 0x00, 0xC9});
  // One loaded flag per byte: the two unloaded bytes at 8001H and 8002H become a single LINE_GAP
  // at the first of them, making three lines.
  run_.image.loaded = {1, 0, 0, 1};
  RecordingSink sink;
  walk(sink);
  ASSERT_EQ(sink.seen.size(), 3u);
  EXPECT_EQ(sink.seen[1].kind, LINE_GAP);
  EXPECT_EQ(sink.seen[1].address, 0x8001u);
}

// JR at 8003H with offset 1 lands on 8003H+2+1 = 8006H, so SUB gets three references in address
// order.
TEST_F(FinalPassTest, CollectorCountsEveryReferringLineOnce) {
  // CALL 8006H; JR 8006H; a word naming 8006H; 8006: RET
  load(0x8000, {0xCD, 0x06, 0x80, 0x18, 0x01, 0x00, 0xC9, 0x06, 0x80});
  ASSERT_TRUE(addNamedLabel(run_.labels, "SUB", 0x8006));
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_WORDS, 0x8007, 2, 0), 0);
  run_.options.listReferences = true;
  CrossReference references;
  // The stale entry is added before the walk, and the later countOf check shows the walk leaves
  // none of it.
  references.add("STALE", 1, 'J');
  ReferenceCollector collector(references, run_.labels);
  RecordingSink recording;
  // The same walk reaches both sinks, so the collector fills references while the recorder logs.
  SinkList both({&collector, &recording});
  walk(both);
  EXPECT_EQ(recording.calls, "begin end");
  EXPECT_EQ(references.countOf("STALE"), 0u);
  const std::span<const LabelReference> found = references.of("SUB");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].address, 0x8000u);
  EXPECT_EQ(found[0].how, 'C');
  EXPECT_EQ(found[1].address, 0x8003u);
  EXPECT_EQ(found[1].how, 'R');
  EXPECT_EQ(found[2].address, 0x8007u);
  EXPECT_EQ(found[2].how, 'W');
}
}  // namespace
