// The index: labels by name and by address, and the run's addresses.
#include <gtest/gtest.h>

#include <string>

#include "listing/label_index.h"
#include "support/html_checks.h"

namespace {
using html_checks::attributeValues;

// The text of the rows between a heading and the end of its table.
std::string listAfter(const std::string& html, const std::string& heading) {
  // A missing heading gives an empty text, so the checks below find no links in it.
  const std::size_t at = html.find(heading);
  if (at == std::string::npos) return {};
  // When no "</table>" follows, find gives npos and substr clamps the length, so the text runs to
  // the end of the page.
  return html.substr(at, html.find("</table>", at) - at);
}

// By name LBL7003 < MSG < START sorts as text; by address 7000H < 7003H < 700CH. PUTCHR has no
// anchor, so it adds no href to either list.
TEST(LabelIndex, SortsByNameAndByAddress) {
  const std::vector<IndexLabel> labels = {
      {"START", 0x7000, "START"}, {"PUTCHR", 0xBE62, ""},  // outside the image: no line to link to
      {"MSG", 0x700C, "MSG"},     {"LBL7003", 0x7003, "LBL7003"},
  };
  const std::string html = labelIndexHtml(labels, {});
  const std::vector<std::string> byName = attributeValues(listAfter(html, "Labels by name"), "href");
  const std::vector<std::string> byAddress = attributeValues(listAfter(html, "Labels by address"), "href");
  EXPECT_EQ(byName, (std::vector<std::string>{"#LBL7003", "#MSG", "#START"}));
  EXPECT_EQ(byAddress, (std::vector<std::string>{"#START", "#LBL7003", "#MSG"}));
  // The row has no link, and its address gets a leading 0 because it begins with a letter.
  EXPECT_NE(listAfter(html, "Labels by name").find("<tr><td>PUTCHR</td><td>0BE62H</td></tr>"), std::string::npos)
      << html;
  EXPECT_LT(listAfter(html, "Labels by address").find("LBL7003"), listAfter(html, "Labels by address").find("MSG"));
}

TEST(LabelIndex, AddressesReferenceCountsAndEscapedNames) {
  // The anchor goes into href as given while the name is escaped for HTML; the fourth field shows
  // as the last cell.
  std::vector<IndexLabel> labels = {{"A<B", 0x8000, "A~3CB", 3}};
  const std::vector<IndexAddress> addresses = {
      {"start address", 0x7000, "L:7000"}, {"end address", 0x7011, "L:7011"}, {"execute address", 0, ""}};
  const std::string html = labelIndexHtml(labels, addresses);
  EXPECT_NE(html.find("<tr><th>start address</th><td><a href=\"#L:7000\">7000H</a></td></tr>"), std::string::npos)
      << html;
  EXPECT_NE(html.find("<tr><th>execute address</th><td>0000H</td></tr>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"#A~3CB\">A&lt;B</a></td><td>8000H</td><td>3</td>"), std::string::npos) << html;
}
}  // namespace
