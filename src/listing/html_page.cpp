#include "listing/html_page.h"

#include "listing/html_text.h"

namespace {
// Rows of the listing keep their blanks; a line that is jumped to shows in
// a colour of its own; pictures are enlarged without smoothing.
constexpr const char* STYLE = R"(body{font-family:sans-serif;margin:1em;color:#111;background:#fff}
h1{font-size:1.3em}h2{font-size:1.15em;margin-top:1.5em}h3{font-size:1em}
nav a{margin-right:1em}
.mapbox{display:flex;flex-wrap:wrap;gap:1.5em;align-items:flex-start}
.mapbox p{margin:0}
.legend{border-collapse:collapse}.legend td,.legend th{padding:2px 8px;text-align:left}
.legend td.swatch{width:1em;border:1px solid #888}
.legend td.dot{font-size:1.2em;text-shadow:0 0 1px #888}
.columns{display:flex;flex-wrap:wrap;gap:3em}
.labels td,.addresses td,.addresses th{padding:0 8px;font-family:monospace;text-align:left}
.chunk{content-visibility:auto;contain-intrinsic-size:auto 4000px}
table.listing{border-collapse:collapse;font-family:monospace;font-size:13px}
table.listing td:nth-child(1){width:4ch}table.listing td:nth-child(2){width:8ch}
table.listing td:nth-child(3){width:4ch}table.listing td:nth-child(4){width:17ch}
table.listing td:nth-child(5){width:6ch}table.listing td:nth-child(6){width:24ch}
table.listing td{padding:0 6px;white-space:pre;vertical-align:top}
table.listing tr.label td{font-weight:bold}
table.listing tr.refs td{white-space:normal;color:#555}
table.listing td.comment{color:#2a6b2a}
:target,:target td{background:#ffef8a}
img.bitmap,img.memory{image-rendering:pixelated}
a{color:#1a4fa0;text-decoration:none}a:hover{text-decoration:underline}
)";
}  // namespace

std::string pageHead(std::string_view title) {
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  appendHtmlText(html, title);
  html += "</title>\n<style>\n";
  html += STYLE;
  html += "</style>\n</head>\n<body>\n";
  return html;
}

std::string pageTail() { return "</body>\n</html>\n"; }
