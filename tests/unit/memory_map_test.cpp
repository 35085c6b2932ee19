// The map of memory: regions joined from lines, drawn row by row, linked
// to their first lines, with a legend and the marks of found entries.
#include <gtest/gtest.h>

#include <string>

#include "listing/memory_map.h"
#include "support/html_checks.h"

namespace {
using html_checks::attributeValues;

MemoryMap sample() {
  MemoryMap map;
  map.add(0x7000, 0x7002, MAP_CODE, "L:7000");
  map.add(0x7003, 0x7005, MAP_CODE, "L:7003");  // joins the one before
  map.add(0x7006, 0x7007, MAP_WORDS, "L:7006");
  map.add(0x7008, 0x70FD, MAP_TEXT, "MSG");
  map.add(0x70FE, 0x7101, MAP_BITMAP, "LOGO");  // crosses into the second row
  map.add(0x7102, 0x710F, MAP_GAP, "L:7102");
  map.add(0x7110, 0x711F, MAP_BYTES, "L:7110");
  map.add(0x7120, 0x7120, MAP_CODE, "L:7120");  // code again: a region of its own
  return map;
}

TEST(MemoryMap, JoinsLinesIntoRegions) {
  const MemoryMap map = sample();
  ASSERT_EQ(map.regions().size(), 7u);
  EXPECT_EQ(map.regions()[0].first, 0x7000u);
  EXPECT_EQ(map.regions()[0].last, 0x7005u);
  EXPECT_EQ(map.regions()[0].target, "L:7000");
  EXPECT_EQ(map.regions()[6].first, 0x7120u);
  EXPECT_EQ(map.regions()[6].kind, MAP_CODE);
}

// Each byte is two pixels of a three-pixel row, 256 bytes to the row,
// right of the addresses: the picture decoded from the page holds one
// rectangle per row a region touches, in the kind's colour.
TEST(MemoryMap, PictureDrawsEachRowARegionTouches) {
  const MemoryMap map = sample();
  const std::string html = map.html();
  std::string src;
  for (const std::string& s : attributeValues(html, "src")) src = s;
  std::string type;
  const std::string svg = html_checks::dataUriBytes(src, &type);
  EXPECT_EQ(type, "image/svg+xml");
  EXPECT_EQ(svg, map.svg());
  EXPECT_NE(svg.find("<path fill=\"" + std::string(mapKindColour(MAP_CODE)) + "\" d=\"M48 10h12v3h-12zM112 13h2v3h-2z\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<path fill=\"" + std::string(mapKindColour(MAP_BITMAP)) + "\" d=\"M556 10h4v3h-4zM48 13h4v3h-4z\"/>"),
            std::string::npos)
      << svg;
  // The rest of the two rows is not loaded, under everything else; the
  // first row is named by its address.
  EXPECT_NE(svg.find("<rect x=\"48\" y=\"10\" width=\"512\" height=\"6\" fill=\"" +
                     std::string(mapKindColour(MAP_NOT_LOADED)) + "\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find(">7000H</text>"), std::string::npos);
  EXPECT_EQ(attributeValues(html, "width").at(0), "564");
  EXPECT_EQ(attributeValues(html, "height").at(0), "20");
}

TEST(MemoryMap, EveryRegionRowLinksToTheFirstLine) {
  const std::string html = sample().html();
  const std::vector<std::string> hrefs = attributeValues(html, "href");
  const std::vector<std::string> expected = {"#L:7000", "#L:7006", "#MSG",   "#LOGO",
                                             "#LOGO",   "#L:7102", "#L:7110", "#L:7120"};
  EXPECT_EQ(hrefs, expected);
  EXPECT_NE(html.find("<area shape=\"rect\" coords=\"556,10,560,13\" href=\"#LOGO\" alt=\"bitmaps 70FEH-7101H, 4 bytes\""),
            std::string::npos)
      << html;
  EXPECT_EQ(attributeValues(html, "usemap"), std::vector<std::string>{"#map:links"});
  EXPECT_EQ(attributeValues(html, "name"), std::vector<std::string>{"map:links"});
}

// Shares of the two rows shown (512 bytes): 7 code bytes are 1.4 %.
TEST(MemoryMap, LegendGivesBytesAndShares) {
  const std::string html = sample().html();
  const struct {
    const char* name;
    const char* row;
  } cases[] = {
      {"code", "code</td><td>7</td><td>1.4 %</td>"},       {"words", "words</td><td>2</td><td>0.4 %</td>"},
      {"text", "text</td><td>246</td><td>48.0 %</td>"},   {"bitmaps", "bitmaps</td><td>4</td><td>0.8 %</td>"},
      {"gaps", "gaps</td><td>14</td><td>2.7 %</td>"},     {"bytes", "bytes</td><td>16</td><td>3.1 %</td>"},
      {"not loaded", "not loaded</td><td>223</td><td>43.6 %</td>"},
  };
  for (const auto& c : cases) EXPECT_NE(html.find(c.row), std::string::npos) << c.name << "\n" << html;
}

TEST(MemoryMap, FoundEntriesAreMarkedWithHowTheyWereFound) {
  MemoryMap map = sample();
  map.mark({0x7003, "word table", "entry: word table at 7006H", "LBL7003"});
  map.mark({0x7120, "address load", "entry: address loaded for a jump at 7000H", "LBL7120"});
  map.mark({0x7004, "word table", "entry: word table at 7006H", "LBL7004"});
  const std::string html = map.html();
  const std::string svg = map.svg();
  EXPECT_NE(svg.find("<circle cx=\"55\" cy=\"11\" r=\"3\" fill=\"#000000\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<circle cx=\"113\" cy=\"14\" r=\"3\" fill=\"#e6194b\""), std::string::npos) << svg;
  // Marks come first in the image map, so that they take the click.
  const std::vector<std::string> hrefs = attributeValues(html, "href");
  ASSERT_GE(hrefs.size(), 3u);
  EXPECT_EQ(hrefs[0], "#LBL7003");
  EXPECT_EQ(hrefs[1], "#LBL7120");
  EXPECT_NE(html.find("title=\"entry: address loaded for a jump at 7000H\""), std::string::npos);
  EXPECT_NE(html.find("<td class=\"dot\" style=\"color:#000000\">&#9679;</td><td>word table</td><td>2</td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("address load</td><td>1</td>"), std::string::npos) << html;
}

TEST(MemoryMap, NothingAddedNoMap) {
  const MemoryMap map;
  EXPECT_EQ(map.html(), "");
}
}  // namespace
