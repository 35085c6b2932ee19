/*
 * Builds the index section as one HTML string: a table of named addresses, then, only when labels
 * exist, the same labels listed twice, once by name and once by address. Both lists hold pointers
 * into the caller's vector, so they live only within this call. Label names are escaped with
 * htmlText, while targets go into href as given.
 */
#include "listing/label_index.h"

#include <algorithm>

#include "common/text_format.h"
#include "listing/html_text.h"

namespace {
void appendLinked(std::string& html, const std::string& text, const std::string& target) {
  // An empty target means the page has no line to link to, so the text stands unlinked.
  if (target.empty()) {
    html += text;
    return;
  }
  html += "<a href=\"#" + target + "\">" + text + "</a>";
}

void appendLabelList(std::string& html, const char* heading, const std::vector<const IndexLabel*>& labels) {
  html += format("<div>\n<h3>%s</h3>\n<table class=\"labels\">\n", heading);
  for (const IndexLabel* label : labels) {
    html += "<tr><td>";
    appendLinked(html, htmlText(label->name), label->target);
    html += "</td><td>" + hexAddress(label->address);
    // A count of -1 leaves the column out; a count of 0 is still shown.
    if (label->references >= 0) html += format("</td><td>%ld", label->references);
    html += "</td></tr>\n";
  }
  html += "</table>\n</div>\n";
}
}  // namespace

std::string labelIndexHtml(const std::vector<IndexLabel>& labels, const std::vector<IndexAddress>& addresses) {
  std::string html = "<section id=\"index:\" class=\"index\">\n<h2>Index</h2>\n<table class=\"addresses\">\n";
  for (const IndexAddress& a : addresses) {
    html += format("<tr><th>%s</th><td>", a.name);
    appendLinked(html, hexAddress(a.address), a.target);
    html += "</td></tr>\n";
  }
  html += "</table>\n";
  if (!labels.empty()) {
    std::vector<const IndexLabel*> byName;
    for (const IndexLabel& label : labels) byName.push_back(&label);
    std::vector<const IndexLabel*> byAddress = byName;
    // A stable sort keeps the caller's order among equal keys, e.g. two labels at the same address
    // stay in table order. Names compare byte by byte, so uppercase sorts before lowercase.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const IndexLabel* a, const IndexLabel* b) { return a->name < b->name; });
    std::stable_sort(byAddress.begin(), byAddress.end(),
                     [](const IndexLabel* a, const IndexLabel* b) { return a->address < b->address; });
    html += "<div class=\"columns\">\n";
    appendLabelList(html, "Labels by name", byName);
    appendLabelList(html, "Labels by address", byAddress);
    html += "</div>\n";
  }
  html += "</section>\n";
  return html;
}
