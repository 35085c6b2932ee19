/*
 * Collects the listing into an HTML page: line() turns each listing line into table rows appended
 * to one string, rows_, and notes each line's span on the memory map. Links to labels and each
 * label's reference row cannot be written while rows arrive, because a label's row may come later
 * than a line that names it. Instead pending_ records byte offsets into rows_ where a link opens
 * or closes or a reference row belongs. end() resolves these markers against anchors_ while
 * splicing rows_ into the page, between the header with the map and the label index. begin() must
 * run before the lines, and end() after the last one.
 */
#include "listing/html_sink.h"

#include <algorithm>
#include <cctype>

#include "common/banner.h"
#include "common/hex_text.h"
#include "common/text_format.h"
#include "listing/bitmap_picture.h"
#include "listing/character_set.h"
#include "listing/html_page.h"
#include "listing/html_text.h"
#include "listing/label_index.h"

namespace {
// Rows per listing table; startRow() opens a new table after this many.
constexpr std::size_t CHUNK_ROWS = 256;
// Every table of the listing names its columns, for a reader that moves
// through it by cell; after the first table the names are kept out of sight.
constexpr const char* CHUNK_OPEN =
    "<div class=\"chunk\"><table class=\"listing\">\n<thead><tr><th scope=\"col\">Address<th scope=\"col\">Bytes"
    "<th scope=\"col\">Characters<th scope=\"col\">Label<th scope=\"col\">Mnemonic<th scope=\"col\">Operands"
    "<th scope=\"col\">Comment\n<tbody>\n";
// Size of the address space: rowAt_ has one flag per address, and addresses at or above it never
// get a row id.
constexpr std::uint32_t SPACE = 0x10000;

// "L:%04X": the id of the first row at an address. Label ids never hold ':'.
void appendRowId(std::string& out, std::uint32_t address) {
  out += "L:";
  appendHexWord(out, address);
}

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Where `name` stands in `text` as a word of its own (TABLE in TABLE+2, not
// in TABLE2); npos when it does not.
std::size_t findWord(std::string_view text, std::string_view name) {
  if (name.empty()) return std::string_view::npos;
  // Each occurrence is tried in turn from one character further on. For "TABLE" in
  // "TABLE2,TABLE+2" the match at 0 is rejected because '2' follows it, and the one at 7 is taken
  // because '+' follows it.
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const bool before = at == 0 || !isWordCharacter(text[at - 1]);
    const bool after = at + name.size() == text.size() || !isWordCharacter(text[at + name.size()]);
    if (before && after) return at;
  }
  return std::string_view::npos;
}

bool isUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// An address as comments write it: four or five upper-case hexadecimal
// digits and h or H ("JUMP 0D12h", "entry: word table at 0026H"), standing
// apart from other words. Its length, or 0.
std::size_t addressTokenAt(std::string_view text, std::size_t at, std::uint32_t& value) {
  // A token must start a word, so the "0D12h" inside "X0D12h" is not one.
  if (at > 0 && isWordCharacter(text[at - 1])) return 0;
  std::size_t n = 0;
  while (at + n < text.size() && isUpperHexDigit(text[at + n])) ++n;
  // The digits must be followed by at least one more character, the suffix. For "0D12h" n is 4,
  // the suffix is 'h', the value is 0x0D12 and the result is 5.
  if (n < 4 || n > 5 || at + n >= text.size()) return 0;
  const char suffix = text[at + n];
  if (suffix != 'h' && suffix != 'H') return 0;
  if (at + n + 1 < text.size() && isWordCharacter(text[at + n + 1])) return 0;
  // The text holds at most five hexadecimal digits here, so stoul cannot fail. A five-digit value
  // such as 10000H lies outside SPACE and is not a token, while 0FFFFH is.
  value = static_cast<std::uint32_t>(std::stoul(std::string(text.substr(at, n)), nullptr, 16));
  if (value >= SPACE) return 0;
  return n + 1;
}

// The map kind of a line: instructions and bytes standing for one are code, and DB, fill and other
// data lines are plain bytes.
MapKind mapKindOf(const ListingLine& line) {
  switch (line.kind) {
    case LINE_INSTRUCTION:
      return MAP_CODE;
    case LINE_GAP:
      return MAP_GAP;
    case LINE_LABEL:
    case LINE_REFERENCES:
    case LINE_COMMENT:
    case LINE_DATA:
      break;
  }
  switch (line.data) {
    case DATA_INSTRUCTION_BYTES:
      return MAP_CODE;
    case DATA_WORDS:
      return MAP_WORDS;
    case DATA_TEXT:
      return MAP_TEXT;
    case DATA_BITS:
    case DATA_BITMAP:
      return MAP_BITMAP;
    case DATA_NONE:
    case DATA_BYTES:
    case DATA_FILL:
      break;
  }
  return MAP_BYTES;
}
}  // namespace

HtmlSink::HtmlSink(OutputFile& out, const OutputFrame& frame, const MemoryImage& image, const LabelTable& labels,
                   const DataAreaList& areas, const CrossReference* references, std::vector<FoundEntryMark> found)
    : out_(out),
      frame_(frame),
      image_(image),
      labels_(labels),
      areas_(areas),
      references_(references),
      found_(std::move(found)),
      rowAt_(SPACE) {}

void HtmlSink::begin() {
  // Clears everything a page is built from, so each begin() starts an empty listing, map and set
  // of anchors.
  rows_.clear();
  // Room for the rows up front (about 35 bytes of page per image byte): a
  // page grown by doubling copies itself and touches fresh memory each time.
  // Room never written costs nothing.
  if (frame_.end >= frame_.start) rows_.reserve((std::size_t{frame_.end} - frame_.start + 1) * 40);
  pending_.clear();
  names_.clear();
  nameIndex_.clear();
  anchors_.clear();
  rowAt_.assign(SPACE, false);
  pictured_ = nullptr;
  rowsInChunk_ = 0;
  map_ = MemoryMap();
}

// A name's position in names_, added on first sight, so pending_ markers can hold a number instead
// of a copy of the name.
std::uint32_t HtmlSink::nameIndex(const std::string& name) {
  const auto [it, added] = nameIndex_.try_emplace(name, static_cast<std::uint32_t>(names_.size()));
  if (added) names_.push_back(name);
  return it->second;
}

// The first table is opened by end(), which writes CHUNK_OPEN before rows_. So the row that would
// be number CHUNK_ROWS + 1 instead closes that table and becomes row 1 of the next.
void HtmlSink::startRow(std::uint32_t address, const char* rowClass) {
  // The listing is cut into tables of CHUNK_ROWS rows that the browser lays
  // out only when they come into view: one table of a whole ROM took seconds
  // before its first rows showed.
  if (++rowsInChunk_ > CHUNK_ROWS) {
    rows_ += "</table></div>\n";
    rows_ += CHUNK_OPEN;
    rowsInChunk_ = 1;
  }
  rows_ += "<tr";
  // Only the first row at an address gets the "L:" id. Block comment rows come before the label
  // and statement rows of their address, so they carry it when present.
  if (address < SPACE && !rowAt_[address]) {
    rowAt_[address] = true;
    rows_ += " id=\"";
    appendRowId(rows_, address);
    rows_ += '"';
  }
  if (rowClass != nullptr) {
    rows_ += " class=\"";
    rows_ += rowClass;
    rows_ += '"';
  }
  rows_ += "><td>";
  appendHexWord(rows_, address);  // "%04X"
}

// Only the first whole-word occurrence of `label` is marked. Whether the markers become an <a>
// element is decided in end(), once it is known whether any label row defines the name. An empty
// label leaves the text plain.
void HtmlSink::addLinkedText(std::string_view text, const std::string& label) {
  const std::size_t at = findWord(text, label);
  if (at == std::string_view::npos) {
    appendHtmlText(rows_, text);
    return;
  }
  const std::uint32_t name = nameIndex(label);
  appendHtmlText(rows_, text.substr(0, at));
  pending_.push_back({rows_.size(), LINK_OPEN, name});
  appendHtmlText(rows_, label);
  pending_.push_back({rows_.size(), LINK_CLOSE, name});
  appendHtmlText(rows_, text.substr(at + label.size()));
}

void HtmlSink::addComment(std::string_view comment) {
  rows_ += "; ";
  std::size_t done = 0;
  // Each address token that names a labelled address is wrapped in link markers for the first
  // label there. Setting `at` to done - 1 lets the loop go on right after the token, and tokens at
  // unlabelled addresses stay plain text.
  for (std::size_t at = 0; at < comment.size(); ++at) {
    std::uint32_t value = 0;
    const std::size_t n = addressTokenAt(comment, at, value);
    if (n == 0) continue;
    const long label = labels_.firstAt(value);
    if (label < 0) continue;
    const std::uint32_t name = nameIndex(labels_.entries[label].name);
    appendHtmlText(rows_, comment.substr(done, at - done));
    pending_.push_back({rows_.size(), LINK_OPEN, name});
    appendHtmlText(rows_, comment.substr(at, n));
    pending_.push_back({rows_.size(), LINK_CLOSE, name});
    done = at + n;
    at = done - 1;
  }
  appendHtmlText(rows_, comment.substr(done));
}

void HtmlSink::addLabelRow(const ListingLine& line) {
  const std::string& name = line.record.label;
  // anchors_ keeps every label row of a name with its address and id in order. The second row of a
  // name gets the id suffix ":2", the third ":3", so ids stay unique.
  std::vector<std::pair<std::uint32_t, std::string>>& held = anchors_[name];
  std::string id = anchorIdOf(name);
  if (!held.empty()) id += format(":%zu", held.size() + 1);
  held.emplace_back(line.record.address, id);
  startRow(line.record.address, "label");
  rows_ += "<td><td><td id=\"" + id + "\">";
  appendHtmlText(rows_, name);
  rows_ += ':';
  if (!line.labelComment.empty()) {
    rows_ += "<td colspan=\"3\" class=\"comment\">";
    addComment(line.labelComment);
  }
  rows_ += '\n';
  // The marker sits after the row's newline, so end() writes the reference row directly under the
  // label row.
  if (references_ != nullptr) pending_.push_back({rows_.size(), REFERENCES, nameIndex(name)});
}

// A line of a block comment, across the row as the listing writes it.
void HtmlSink::addCommentRow(const ListingLine& line) {
  startRow(line.record.address, "comment");
  rows_ += "<td colspan=\"6\" class=\"comment\">";
  addComment(line.labelComment);
  rows_ += '\n';
}

void HtmlSink::addStatementRow(const ListingLine& line) {
  const LineRecord& record = line.record;
  startRow(record.address, nullptr);
  // At most four code bytes and their characters are shown on a row.
  const std::uint32_t shown = std::min<std::uint32_t>(record.length, 4);
  rows_ += "<td>";
  for (std::uint32_t i = 0; i < shown; ++i) appendHexByte(rows_, record.code[i]);
  rows_ += "<td>";
  std::string characters;
  appendMachineCharacters(characters, record.code.data(), shown);
  appendHtmlText(rows_, characters);
  rows_ += "<td><td>";
  // "LD\tA," is the mnemonic and the operands' first part.
  const std::string_view mnemonic = record.mnemonic;
  // Without a tab, substr(0, npos) keeps the whole mnemonic and no operand text comes from it.
  const std::size_t tab = mnemonic.find('\t');
  appendHtmlText(rows_, mnemonic.substr(0, tab));
  std::string operands;
  if (tab != std::string_view::npos) operands.append(mnemonic.substr(tab + 1));
  for (const std::string* operand : {&record.operand1, &record.operand2, &record.operand3, &record.operand4}) {
    if (operand->empty()) break;
    operands += *operand;
  }
  rows_ += "<td>";
  addLinkedText(operands, record.referenceLabel);
  if (!record.comment.empty()) {
    rows_ += "<td class=\"comment\">";
    addComment(record.comment);
  }
  rows_ += '\n';
}

void HtmlSink::addGapRow(const LineRecord& record) {
  startRow(record.address, "gap");
  // The last address covered by the gap, for the range written in its comment.
  const std::uint32_t last = record.address + record.length - 1;
  // "; %s-%s not loaded (%u bytes)", as the listing says it
  rows_ += format("<td colspan=\"6\" class=\"comment\">; %s-%s not loaded (%u bytes)\n", hexAddress(record.address).c_str(),
                  hexAddress(last).c_str(), record.length);
}

void HtmlSink::addPictureRow(std::uint32_t address, bool extracted) {
  const DataArea* area = findDataArea(areas_, address);
  // One picture per data area: further DATA_BITS lines of the area already pictured add none, but
  // every DATA_BITMAP line shows its picture.
  if (area == nullptr || (area == pictured_ && !extracted)) return;
  pictured_ = area;
  const std::uint32_t areaLast = area->start + area->length - 1;
  // The picture runs from `address` to the area's end, cut at the image end; the range check below
  // also turns away an address outside the image.
  const std::uint32_t last = std::min(areaLast, image_.end);
  if (address < image_.start || last < address) return;
  const std::uint32_t count = last - address + 1;
  const std::string description =
      format("bit pattern at %s, %u bytes", hexAddress(address).c_str(), count);
  rows_ += "<tr class=\"picture\"><td><td><td><td><td colspan=\"3\">";
  rows_ += bitmapPictureHtml(image_.data.data() + (address - image_.start), count, area->elementSize, description);
  rows_ += '\n';
}

void HtmlSink::noteMap(const ListingLine& line) {
  const LineRecord& record = line.record;
  std::uint32_t length = record.length;
  // A bitmap line has no bytes of its own, so its map region is taken from its data area instead.
  if (line.kind == LINE_DATA && line.data == DATA_BITMAP) {
    // The INCBIN line stands for its whole area.
    if (const DataArea* area = findDataArea(areas_, record.address)) {
      const std::uint32_t last = std::min(area->start + area->length - 1, image_.end);
      length = last >= record.address ? last - record.address + 1 : 0;
    }
  }
  // A line that stands for no bytes adds nothing to the map.
  if (length == 0) return;
  std::string target;
  appendRowId(target, record.address);
  map_.add(record.address, record.address + length - 1, mapKindOf(line), target);
}

void HtmlSink::line(const ListingLine& line) {
  switch (line.kind) {
    case LINE_LABEL:
      addLabelRow(line);
      return;
    case LINE_REFERENCES:
      return;  // every label row gets its references, with /x or without
    case LINE_COMMENT:
      addCommentRow(line);
      return;
    case LINE_GAP:
      addGapRow(line.record);
      noteMap(line);
      return;
    case LINE_INSTRUCTION:
    case LINE_DATA:
      break;
  }
  // The picture row goes above the statement row it belongs to.
  if (line.kind == LINE_DATA && (line.data == DATA_BITS || line.data == DATA_BITMAP)) {
    addPictureRow(line.record.address, line.data == DATA_BITMAP);
  }
  addStatementRow(line);
  noteMap(line);
}

// The id of the nearest row at or below `address`, so an address inside a multi-byte instruction
// links to that instruction's row.
std::string HtmlSink::rowIdAt(std::uint32_t address) const {
  // Outside the part the page shows no row stands for the address.
  if (address >= SPACE || address < frame_.start || address > frame_.end) return {};
  // Counts `a` down from `address` to 0 without wrapping below zero.
  for (std::uint32_t a = address + 1; a-- > 0;) {
    if (!rowAt_[a]) continue;
    std::string id;
    appendRowId(id, a);
    return id;
  }
  return {};
}

std::string HtmlSink::labelTarget(const std::string& name) const {
  const auto it = anchors_.find(name);
  // Links to a name go to its first label row.
  return it == anchors_.end() ? std::string() : it->second.front().second;
}

std::string HtmlSink::referencesHtml(const std::string& name) const {
  // Only called for REFERENCES markers, which label rows add only when references_ is set.
  const std::span<const LabelReference> list = references_->of(name);
  std::string html = "<tr class=\"refs\"><td><td><td><td colspan=\"4\">";
  if (list.empty()) return html + "not referenced\n";
  html += "referenced by:";
  // Each referring address becomes a link when some row of the shown part covers it, and stays
  // plain text otherwise.
  for (const LabelReference& r : list) {
    const std::string target = rowIdAt(r.address);
    html += ' ';
    if (!target.empty()) html += "<a href=\"#" + target + "\">";
    html += hexAddress(r.address);
    if (!target.empty()) html += "</a>";
    html += ':';
    html += r.how;
  }
  return html + '\n';
}

// The skip link comes first so that a keyboard need not pass the map's
// hundreds of areas to reach the listing.
std::string HtmlSink::headHtml() const {
  std::string html = "<a class=\"skip\" href=\"#listing:\">Skip to the listing</a>\n<header>\n<h1>";
  appendHtmlText(html, bannerLead() + format("DISASSEMBLY LIST OF [%s]", frame_.sourceName.c_str()));
  html += "</h1>\n<nav aria-label=\"Sections\">";
  if (!map_.regions().empty()) html += "<a href=\"#map:\">Memory map</a>";
  html += "<a href=\"#listing:\">Listing</a><a href=\"#index:\">Index</a></nav>\n";
  html += "<p class=\"controls\"><label><input type=\"checkbox\" id=\"hide-characters\"> "
          "Hide the characters column</label></p>\n</header>\n";
  return html;
}

std::string HtmlSink::indexHtml() const {
  std::vector<IndexLabel> labels;
  labels.reserve(labels_.entries.size());
  for (const Label& label : labels_.entries) {
    std::string target;
    // Several labels may share a name; the row at the label's own address is preferred over the
    // name's first row.
    if (const auto it = anchors_.find(label.name); it != anchors_.end()) {
      target = it->second.front().second;
      for (const auto& [address, id] : it->second) {
        if (address == label.address) target = id;
      }
    }
    // -1 stands for no count, when there is no cross reference.
    const long count = references_ != nullptr ? static_cast<long>(references_->countOf(label.name, label.address)) : -1;
    labels.push_back({label.name, label.address, target, count});
  }
  const auto lineOf = [&](std::uint32_t address) {
    return address >= frame_.start && address <= frame_.end ? rowIdAt(address) : std::string();
  };
  const std::vector<IndexAddress> addresses = {
      {"start address", frame_.start, lineOf(frame_.start)},
      {"end address", frame_.end, lineOf(frame_.end)},
      {"execute address", frame_.exec, frame_.exec != 0 ? lineOf(frame_.exec) : std::string()},
  };
  return labelIndexHtml(labels, addresses);
}

void HtmlSink::end() {
  // Found entries are marked on the map at their label's row, or else at the row that covers the
  // address; entries with neither are left off.
  for (const FoundEntryMark& entry : found_) {
    std::string target;
    const long label = labels_.firstAt(entry.address);
    if (label >= 0) target = labelTarget(labels_.entries[label].name);
    if (target.empty()) target = rowIdAt(entry.address);
    if (!target.empty()) map_.mark({entry.address, entry.how, entry.detail, target});
  }
  out_.write(pageHead(format("%s - torvdis", frame_.sourceName.c_str())));
  out_.write(headHtml());
  if (const std::string map = map_.html(); !map.empty()) {
    out_.write("<nav aria-label=\"Memory map\">\n" + map + "</nav>\n");
  }
  out_.write(std::string("<main>\n<section id=\"listing:\">\n<h2>Listing</h2>\n") + CHUNK_OPEN);
  std::size_t done = 0;
  // pending_ is in increasing offset order because markers are pushed as rows_ grows, so the text
  // between markers is written in order.
  for (const Pending& p : pending_) {
    out_.write(std::string_view(rows_).substr(done, p.at - done));
    done = p.at;
    const std::string& name = names_[p.name];
    switch (p.kind) {
      case LINK_OPEN:
        if (const std::string target = labelTarget(name); !target.empty()) out_.write("<a href=\"#" + target + "\">");
        break;
      case LINK_CLOSE:
        // Closes only where LINK_OPEN opened, since labelTarget() is non-empty exactly when the
        // name has an entry in anchors_.
        if (anchors_.count(name) != 0) out_.write("</a>");
        break;
      case REFERENCES:
        out_.write(referencesHtml(name));
        break;
    }
  }
  out_.write(std::string_view(rows_).substr(done));
  out_.write("</table></div>\n</section>\n</main>\n");
  out_.write("<nav aria-label=\"Index\">\n" + indexHtml() + "</nav>\n");
  out_.write(pageTail());
}
