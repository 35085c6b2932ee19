/*
 * Reads and writes the COMMENT and BLOCK statements of a symbol file. commentStatementReader looks
 * up a keyword in a two-row table. Each reader evaluates the statement's single address and hands
 * the line's comment to the reader's comments. commentStatementsText walks the block and
 * end-of-line comments together, writing them back as statements by address.
 */
#include "symbols/comment_statements.h"

#include <cstdint>

#include "common/comment_width.h"
#include "common/status_code.h"
#include "common/text_format.h"
#include "symbols/expression.h"

namespace {
// The one value of a comment statement: its address. A second value would
// be a mistake (the comment's text belongs after the ";"), so it is an error.
int commentAddress(SymbolReading& reader, std::uint32_t& address) {
  const SymbolLine& line = reader.line;
  if (!line.operand3.empty()) return STATUS_ILLEGAL_OPERAND;
  ValueType type = VALUE_DEFINED;
  // A label not yet defined would evaluate to 0, so it is refused with the undefined-label code
  // rather than placing a comment at address 0.
  if (int r = evaluateExpression(reader.labels, line.operand2, address, type)) return r;
  return type == VALUE_UNDEFINED ? STATUS_UNDEFINED_LABEL : STATUS_OK;
}

int endOfLineComment(SymbolReading& reader) {
  std::uint32_t address = 0;
  if (int r = commentAddress(reader, address)) return r;
  reader.comments.addEndOfLine(address, reader.line.comment, COMMENT_WIDTH);
  return STATUS_OK;
}

int blockCommentLine(SymbolReading& reader) {
  std::uint32_t address = 0;
  if (int r = commentAddress(reader, address)) return r;
  reader.comments.addBlockLine(address, reader.line.comment);
  return STATUS_OK;
}

struct CommentStatementRow {
  const char* keyword;
  StatementReader read;
};
constexpr CommentStatementRow COMMENT_STATEMENTS[] = {
    {"COMMENT", endOfLineComment},
    {"BLOCK", blockCommentLine},
};
}  // namespace

StatementReader commentStatementReader(const std::string& keyword) {
  for (const CommentStatementRow& row : COMMENT_STATEMENTS) {
    if (keyword == row.keyword) return row.read;
  }
  return nullptr;
}

std::string commentStatementsText(const LineComments& comments) {
  std::string text;
  auto block = comments.blocks.begin();
  auto eol = comments.endOfLine.begin();
  while (block != comments.blocks.end() || eol != comments.endOfLine.end()) {
    // On equal addresses the block goes first: a block and a comment both at 8000H give the BLOCK
    // lines, then the COMMENT line.
    const bool blockFirst = eol == comments.endOfLine.end() ||
                            (block != comments.blocks.end() && block->first <= eol->first);
    if (blockFirst) {
      for (const std::string& line : block->second) text += "\tBLOCK\t" + hexAddress(block->first) + "\t;" + line + "\n";
      ++block;
    } else {
      text += "\tCOMMENT\t" + hexAddress(eol->first) + "\t;" + eol->second + "\n";
      ++eol;
    }
  }
  return text;
}
