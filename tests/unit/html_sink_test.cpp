// The page sink over lines handed to it directly: anchors of labels that
// share a name, links only to labels the page holds, reference lists that
// lead to rows, gaps, and an extracted bit-pattern area.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "listing/html_sink.h"
#include "support/html_checks.h"

namespace {
namespace fs = std::filesystem;

class HtmlSinkTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("torvdis_html_sink_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    image_.start = 0x8000;
    image_.end = 0x803F;
    image_.data.assign(0x40, 0);
    for (std::uint32_t i = 0; i < 8; ++i) image_.data[0x30 + i] = static_cast<std::uint8_t>(1u << i);
    addSymbolLabel(labels_, "LOOP", "", 0x8000);
    addSymbolLabel(labels_, "OUTSIDE", "", 0x1234);
    addSymbolLabel(labels_, "ART", "", 0x8030);
    addDataArea(areas_, AREA_BITS, 0x8030, 8, 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void label(const std::string& name, std::uint32_t address) {
    LineRecord r;
    r.address = address;
    r.label = name;
    lines_.push_back({LINE_LABEL, DATA_NONE, r});
  }
  void instruction(std::uint32_t address, std::vector<std::uint8_t> bytes, const std::string& mnemonic,
                   const std::string& operand, const std::string& target) {
    LineRecord r;
    r.address = address;
    r.length = static_cast<std::uint32_t>(bytes.size());
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) r.code[i] = bytes[i];
    r.mnemonic = mnemonic;
    r.operand1 = operand;
    r.referenceLabel = target;
    lines_.push_back({LINE_INSTRUCTION, DATA_NONE, r});
  }

  // The page of the lines held, written through the sink.
  std::string page() {
    OutputFile out;
    const fs::path file = dir_ / "p.html";
    EXPECT_TRUE(out.open(file.string()));
    HtmlSink sink(out, OutputFrame{"p.bin", image_.start, image_.end, 0x8000}, image_, labels_, areas_, &references_,
                  {{0x8001, "word table", "entry: word table at 8000H"}});
    sink.begin();
    for (const Held& held : lines_) sink.line(ListingLine{held.kind, held.data, held.record, {}});
    sink.end();
    EXPECT_TRUE(out.close());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(html_checks::tidyReport(file), "");
    return text.str();
  }

  struct Held {
    ListingLineKind kind;
    DataLineKind data;
    LineRecord record;
  };
  fs::path dir_;
  MemoryImage image_;
  LabelTable labels_;
  DataAreaList areas_;
  CrossReference references_;
  std::vector<Held> lines_;
};

TEST_F(HtmlSinkTest, LabelsSharingANameGetIdsOfTheirOwnAndLinksGoToTheFirst) {
  label("LOOP", 0x8000);
  instruction(0x8000, {0x18, 0xFE}, "JR\t", "LOOP", "LOOP");
  label("LOOP", 0x8010);
  instruction(0x8010, {0xC3, 0x34, 0x12}, "JP\t", "OUTSIDE", "OUTSIDE");
  const std::string html = page();
  EXPECT_NE(html.find("<td id=\"LOOP\">LOOP:"), std::string::npos);
  EXPECT_NE(html.find("<td id=\"LOOP:2\">LOOP:"), std::string::npos);
  EXPECT_NE(html.find("<td>JR<td><a href=\"#LOOP\">LOOP</a>"), std::string::npos);
  // OUTSIDE has no line on the page: its name stays plain text.
  EXPECT_NE(html.find("<td>JP<td>OUTSIDE\n"), std::string::npos) << html;
  EXPECT_EQ(html_checks::unresolvedLinks(html), std::vector<std::string>{});
  EXPECT_EQ(html_checks::duplicateIds(html), std::vector<std::string>{});
}

// A reference from inside a line (here 8001H, in the line at 8000H) leads to
// the row that holds it.
TEST_F(HtmlSinkTest, ReferencesLeadToTheRowsThatHoldThem) {
  references_.add("LOOP", 0x8001, 'W');
  references_.add("LOOP", 0x8010, 'J');
  label("LOOP", 0x8000);
  instruction(0x8000, {0x21, 0x00, 0x80}, "LD\tHL,", "LOOP", "LOOP");
  instruction(0x8010, {0xC3, 0x00, 0x80}, "JP\t", "LOOP", "LOOP");
  label("ART", 0x8030);  // nothing refers to it
  const std::string html = page();
  EXPECT_NE(html.find("referenced by: <a href=\"#L:8000\">8001H</a>:W <a href=\"#L:8010\">8010H</a>:J"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<td id=\"ART\">ART:\n<tr class=\"refs\"><td><td><td><td colspan=\"4\">not referenced"),
            std::string::npos);
  EXPECT_EQ(html_checks::unresolvedLinks(html), std::vector<std::string>{});
}

TEST_F(HtmlSinkTest, GapAndExtractedBitmapOnTheMap) {
  instruction(0x8000, {0xC3, 0x00, 0x80}, "JP\t", "LOOP", "LOOP");
  LineRecord gap;
  gap.address = 0x8003;
  gap.length = 0x2D;
  gap.gap = true;
  lines_.push_back({LINE_GAP, DATA_NONE, gap});
  label("ART", 0x8030);
  LineRecord incbin;
  incbin.address = 0x8030;
  incbin.mnemonic = "INCBIN";
  incbin.operand1 = "(ART.bmp)";
  lines_.push_back({LINE_DATA, DATA_BITMAP, incbin});
  const std::string html = page();
  EXPECT_NE(html.find("<tr id=\"L:8003\" class=\"gap\"><td>8003<td colspan=\"6\" class=\"comment\">; "
                      "8003H-802FH not loaded (45 bytes)"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("alt=\"gaps 8003H-802FH, 45 bytes\""), std::string::npos);
  // The INCBIN line stands for the whole area, drawn as a picture: a
  // diagonal, one bit lower in each column.
  EXPECT_NE(html.find("alt=\"bitmaps 8030H-8037H, 8 bytes\""), std::string::npos);
  const std::size_t at = html.find("<img class=\"bitmap\"");
  ASSERT_NE(at, std::string::npos);
  html_checks::Picture picture;
  const std::string img = html.substr(at, html.find('>', at) - at + 1);
  ASSERT_TRUE(html_checks::readBmp(html_checks::dataUriBytes(html_checks::attributeValues(img, "src").at(0)), picture));
  for (std::uint32_t x = 0; x < 8; ++x) {
    for (std::uint32_t y = 0; y < 8; ++y) EXPECT_EQ(picture.dot(x, y), x == y) << x << "," << y;
  }
  // The found entry at 8001H has no label nor row of its own: its mark
  // leads to the row that holds it.
  EXPECT_NE(html.find("href=\"#L:8000\" alt=\"entry: word table at 8000H\""), std::string::npos) << html;
  EXPECT_EQ(html_checks::unresolvedLinks(html), std::vector<std::string>{});
}
}  // namespace
