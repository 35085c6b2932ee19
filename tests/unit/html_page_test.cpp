// The parts of the page put together: a validator finds nothing to say,
// every link within the page leads to an element of it, and nothing comes
// from outside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "listing/bitmap_picture.h"
#include "listing/html_page.h"
#include "listing/html_text.h"
#include "listing/label_index.h"
#include "listing/memory_map.h"
#include "support/html_checks.h"

namespace {
namespace fs = std::filesystem;

// Puts one page together from the listing pieces (map, listing rows, bitmap picture, label index)
// between pageHead and pageTail; the validator test and the link test both check this page.
std::string composedPage() {
  MemoryMap map;
  map.add(0x7000, 0x7007, MAP_CODE, "START");
  // "LOGO~2D1" is the anchor id written for the name LOGO-1, and the row on the label line carries
  // the same id, so the map's link resolves.
  map.add(0x7008, 0x700F, MAP_BITMAP, "LOGO~2D1");
  map.mark({0x7000, "word table", "entry: word table at 7008H", "START"});
  const std::uint8_t logo[] = {0x3C, 0x42, 0x81, 0xA5, 0x81, 0x99, 0x42, 0x3C};
  // The title holds <, & and a non-ASCII byte, so the escaping in the head is also checked by the
  // validator.
  std::string page = pageHead("Page of <test> & \xB1");
  page += "<h1>" + htmlText("DISASSEMBLY LIST OF [t.bin]") + "</h1>\n";
  // These links resolve only if map.html() and labelIndexHtml supply the ids "map:" and "index:".
  page += "<nav><a href=\"#map:\">map</a><a href=\"#index:\">index</a></nav>\n";
  page += map.html();
  page += "<table class=\"listing\">\n";
  // The row ids "L:7000" and "L:7008" are the targets the index's address entries point to.
  page += "<tr id=\"L:7000\" class=\"label\"><td>7000</td><td></td><td></td><td id=\"START\">START:</td></tr>\n";
  page += "<tr id=\"L:7008\" class=\"label\"><td>7008</td><td></td><td></td><td id=\"LOGO~2D1\">LOGO-1:</td></tr>\n";
  page += "<tr><td colspan=\"4\">" + bitmapPictureHtml(logo, sizeof logo, 0, "LOGO-1") + "</td></tr>\n";
  page += "</table>\n";
  // The first list gives each name with its address and anchor id; the second gives address
  // entries that link to row ids.
  page += labelIndexHtml({{"START", 0x7000, "START"}, {"LOGO-1", 0x7008, "LOGO~2D1"}},
                         {{"start address", 0x7000, "L:7000"}, {"end address", 0x700F, "L:7008"}});
  page += pageTail();
  return page;
}

class HtmlPage : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("torvdis_html_page_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(HtmlPage, ValidatorIsSilent) {
  const fs::path file = dir_ / "page.html";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // tidyReport reads it.
  std::ofstream(file, std::ios::binary) << composedPage();
  EXPECT_EQ(html_checks::tidyReport(file), "");
}

TEST_F(HtmlPage, EveryLinkResolvesAndNothingComesFromOutside) {
  const std::string page = composedPage();
  // The link count must be above zero, so the empty lists below cannot pass just because the page
  // holds no links.
  EXPECT_GE(html_checks::internalLinkCount(page), 8u);
  EXPECT_EQ(html_checks::unresolvedLinks(page), std::vector<std::string>{});
  EXPECT_EQ(html_checks::duplicateIds(page), std::vector<std::string>{});
  EXPECT_EQ(html_checks::externalReferences(page), std::vector<std::string>{});
}

// The checks themselves find what they are there to find.
TEST(HtmlChecks, FindBrokenLinksDuplicatesAndOutsideResources) {
  // One of each fault, plus "#L%3A1", whose percent-encoded colon must match id "L:1" and so must
  // not be reported.
  const std::string page =
      "<p id=\"A\"></p><p id=\"A\"></p><a href=\"#B\">b</a><a href=\"#A\">a</a>"
      "<img src=\"http://example.invalid/x.png\" alt=\"\"><a href=\"#L%3A1\">c</a><p id=\"L:1\"></p>";
  EXPECT_EQ(html_checks::unresolvedLinks(page), std::vector<std::string>{"#B"});
  EXPECT_EQ(html_checks::duplicateIds(page), std::vector<std::string>{"A"});
  EXPECT_EQ(html_checks::externalReferences(page), std::vector<std::string>{"src=http://example.invalid/x.png"});
}

// The title is the file's name, escaped however it is spelled.
TEST(HtmlPageHead, TitleIsEscaped) {
  const std::string head = pageHead("a<b>&\"c.bin - torvdis");
  EXPECT_NE(head.find("<title>a&lt;b&gt;&amp;&quot;c.bin - torvdis</title>"), std::string::npos) << head;
  // The raw tag must not survive anywhere in the head.
  EXPECT_EQ(head.find("<b>"), std::string::npos);
}

TEST_F(HtmlPage, ValidatorReportsAnError) {
  const fs::path file = dir_ / "bad.html";
  // A <div> inside an open <p>, with elements left unclosed: this shows that an empty report in
  // the other test carries meaning.
  std::ofstream(file, std::ios::binary) << "<!DOCTYPE html><html><head><title>x</title></head><body><p><div></p>";
  EXPECT_NE(html_checks::tidyReport(file), "");
}
}  // namespace
