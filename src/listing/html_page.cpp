#include "listing/html_page.h"

#include "listing/html_text.h"

namespace {
// Rows of the listing keep their blanks; a line that is jumped to shows in
// a colour of its own; pictures are enlarged without smoothing. Links inside
// running text (reference lists, comments) are underlined: their colour alone
// hardly differs from the grey or green around them. The skip link shows
// only when the keyboard reaches it. The character column can be hidden by
// the checkbox in the header, without script. Dark colours follow the
// reader's system (the map keeps a light ground for its dark ruler); on paper the map and the controls go and the columns of
// the index run one under the other.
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
table.listing td,table.listing th{padding:0 6px;white-space:pre;vertical-align:top}
table.listing th{text-align:left;font-weight:normal;color:#555;border-bottom:1px solid #bbb}
.chunk+.chunk thead{position:absolute;left:-10000px}
body:has(#hide-characters:checked) table.listing :is(td,th):nth-child(3){display:none}
.skip{position:absolute;left:-10000px}.skip:focus{position:static;display:inline-block;margin-bottom:.5em}
.controls{margin:.5em 0}
table.listing tr.label td{font-weight:bold}
table.listing tr.refs td{white-space:normal;color:#555}
table.listing td.comment{color:#2a6b2a}
:target,:target td{background:#ffef8a}
img.bitmap,img.memory{image-rendering:pixelated}
a{color:#1a4fa0;text-decoration:none}a:hover{text-decoration:underline}
tr.refs a,td.comment a{text-decoration:underline}
@media (prefers-color-scheme:dark){
body{color:#ddd;background:#161616}
a{color:#8ab4f8}
table.listing tr.refs td,table.listing th{color:#aaa}
table.listing td.comment{color:#7fc97f}
:target,:target td{background:#5c4f00}
.legend td.swatch{border-color:#aaa}
img.memory{background:#f4f4f4}
}
@media print{
body{margin:0;color:#000;background:#fff;font-size:10pt}
.map,.skip,.controls,header nav{display:none}
.columns{display:block}
.chunk{content-visibility:visible}
table.listing{font-size:9pt}
a{color:inherit}
:target,:target td{background:none}
}
)";
}  // namespace

std::string pageHead(std::string_view title) {
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
  appendHtmlText(html, title);
  html += "</title>\n<style>\n";
  html += STYLE;
  html += "</style>\n</head>\n<body>\n";
  return html;
}

std::string pageTail() { return "</body>\n</html>\n"; }
