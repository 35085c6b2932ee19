#include "symbols/symbol_file.h"
#include "common/comment_width.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "common/file_identity.h"
#include "common/line_reader.h"
#include "common/numbers.h"
#include "common/text_format.h"
#include "image/load_report.h"
#include "labels/data_area_kind.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "symbols/comment_statements.h"
#include "symbols/expression.h"
#include "symbols/note_statements.h"
#include "symbols/status.h"

namespace {
constexpr const char* SYMBOL_FILE_NAME = "symbol.h";
constexpr std::size_t LABEL_WIDTH = 16;
constexpr std::size_t SLOT_LIMIT = 32;  // a slot holding this many characters is too long
constexpr std::uint16_t INCLUDE_LIMIT = 255;
constexpr std::uint32_t CONDITION_LIMIT = 255;

// The characters the tokenizer treats apart; a run of any others is one
// piece of a slot.
constexpr std::array<bool, 256> TOKEN_BREAKS = [] {
  std::array<bool, 256> breaks{};
  for (char c : std::string_view("\n; \t:,()")) breaks[static_cast<unsigned char>(c)] = true;
  return breaks;
}();

enum Directive { DIRECTIVE_IF = 0, DIRECTIVE_ELSE = 1, DIRECTIVE_ENDIF = 2 };

struct DirectiveRow {
  const char* keyword;
  int code;
};
constexpr DirectiveRow DirectiveTable[] = {
    {"#IF", DIRECTIVE_IF},
    {"#ELSE", DIRECTIVE_ELSE},
    {"#ENDIF", DIRECTIVE_ENDIF},
};

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// SA, SAW, SAS and SAB by their keyword; any other third letter: bytes.
DataAreaKind areaKindOf(const std::string& keyword) {
  for (const DataAreaKindRow& row : DATA_AREA_KINDS) {
    if (keyword == row.keyword) return row.kind;
  }
  return AREA_BYTES;
}

// The length of the area keyword that begins `text` ("SAW8000H": 3), with
// the kind letter only when it is one of the kinds' ("SA8000H": 2).
std::size_t areaKeywordWidth(const std::string& text) {
  std::size_t width = 0;
  for (const DataAreaKindRow& row : DATA_AREA_KINDS) {
    const std::string keyword = row.keyword;
    if (startsWith(text, row.keyword) && keyword.size() > width) width = keyword.size();
  }
  return width;
}

std::string upper(const std::string& text) {
  std::string out;
  copyUpper(out, text);
  return out;
}

// A value of a statement: an error stops the reading with its code, and so
// does a label that is not defined (yet).
int statementValue(SymbolReading& reader, const std::string& text, std::uint32_t& value) {
  ValueType type = VALUE_DEFINED;
  if (int r = evaluateExpression(reader.labels, text, value, type)) return r;
  return type == VALUE_UNDEFINED ? STATUS_UNDEFINED_LABEL : STATUS_OK;
}

// "  NAME line N" for the line read last.
void sayWhere(SymbolReading& reader) {
  const SymbolReaderState::Position& where = reader.state.positions.back();
  sayDetail(reader.console, format("%s line %u", where.name.c_str(), where.line));
}

// Refusals of addSymbolLabel do not stop the reading; they are only shown.
void defineLabel(SymbolReading& reader, std::uint32_t value, const std::string& text) {
  const int r = addSymbolLabel(reader.labels, reader.line.label, reader.line.comment, value);
  if (r != STATUS_OK) {
    say(reader.console, "WARNING CODE:%03d %s\n", r, messageText(r));
    say(reader.console, " %s\n", printableLine(text).c_str());
    sayWhere(reader);
  }
}

// A line with a first word that no statement begins with.
void noteIgnoredLine(SymbolReading& reader, const std::string& text) {
  SymbolReaderState& s = reader.state;
  if (s.ignoredLines++ == 0) {
    s.firstIgnored = s.positions.back();
    s.firstIgnoredText = text;
  }
}

void warnOfIgnoredLines(SymbolReading& reader) {
  const SymbolReaderState& s = reader.state;
  if (s.ignoredLines == 0) return;
  if (s.ignoredLines == 1) {
    say(reader.console, "WARNING: 1 line is no statement and was ignored:\n");
  } else {
    say(reader.console, "WARNING: %u lines are no statement and were ignored; the first:\n", s.ignoredLines);
  }
  say(reader.console, " %s\n", printableLine(s.firstIgnoredText).c_str());
  sayDetail(reader.console, format("%s line %u", s.firstIgnored.name.c_str(), s.firstIgnored.line));
}

int conditionDirective(SymbolReading& reader, int code, const std::string& text) {
  SymbolReaderState& s = reader.state;
  SymbolLine& line = reader.line;
  if (code == DIRECTIVE_IF) {
    if (!line.label.empty() || !line.operand3.empty()) return STATUS_ILLEGAL_OPERAND;
    std::uint32_t value = 0;
    if (int r = statementValue(reader, line.operand2, value)) return r;
    // conditionStack[n] holds the state in force outside the (n+1)th open #IF.
    s.conditionStack[s.conditionDepth] = s.conditionState;
    if (s.conditionState == 0) s.conditionState = value == 0 ? 1 : 0;
    s.openConditions.push_back({s.positions.back(), text});
    if (++s.conditionDepth >= CONDITION_LIMIT) return STATUS_ILLEGAL_IF_ENDIF;
    return STATUS_OK;
  }
  if (!line.label.empty() || !line.operand2.empty()) return STATUS_ILLEGAL_OPERAND;
  if (s.conditionDepth == 0) return STATUS_ILLEGAL_IF_ENDIF;
  if (code == DIRECTIVE_ELSE) {
    if (s.conditionStack[s.conditionDepth - 1] == 0) s.conditionState ^= 1;
  } else {
    --s.conditionDepth;
    s.conditionState = s.conditionStack[s.conditionDepth];
    s.openConditions.pop_back();
  }
  return STATUS_OK;
}

// NAME EQU value and NAME SAx start,...: the tokenizer leaves NAME in
// operand1 and the keyword glued to the first value in operand2.
int splitLabelForms(SymbolReading& reader) {
  SymbolLine& line = reader.line;
  // Most lines are neither (an area's start): no copy for them.
  const std::string& second = line.operand2;
  const auto is = [&](std::size_t i, char c) { return second.size() > i && (second[i] & ~0x20) == c; };
  if (!(is(0, 'E') && is(1, 'Q')) && !(is(0, 'S') && is(1, 'A'))) return STATUS_OK;
  const std::string keyword = upper(line.operand2);
  if (startsWith(keyword, "EQU")) {
    if (line.operand1.size() > LABEL_WIDTH) return STATUS_LABEL_TOO_LONG;
    line.label = line.operand1;
    line.operand1 = line.operand2.substr(0, 3);
    line.operand2 = line.operand2.substr(3);
    line.operand3.clear();
  }
  if (startsWith(keyword, "SA")) {
    if (line.operand1.size() > LABEL_WIDTH) {
      say(reader.console, "Label too long.[%s]\n", printableLine(line.operand1).c_str());
      return STATUS_LABEL_TOO_LONG;
    }
    line.label = line.operand1;
    const std::size_t width = areaKeywordWidth(keyword);
    line.operand1 = line.operand2.substr(0, width);
    line.operand2 = line.operand2.substr(width);
  }
  return STATUS_OK;
}

int dataAreaStatement(SymbolReading& reader, const std::string& keyword, const std::string& text) {
  SymbolLine& line = reader.line;
  const DataAreaKind kind = areaKindOf(keyword);
  std::uint32_t length = dataAreaKindRow(kind).defaultLength;
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  if (int r = statementValue(reader, line.operand2, start)) return r;
  if (!line.operand3.empty()) {
    std::uint32_t end = 0;
    if (int r = statementValue(reader, line.operand3, end)) return r;
    if (end < start) return STATUS_ILLEGAL_OPERAND;
    length = end - start + 1;
    // 0..FFFFFFFFH has 2^32 bytes; keep the largest length rather than none.
    if (length == 0) length = 0xFFFFFFFFu;
  }
  if (!line.operand4.empty()) {
    if (int r = statementValue(reader, line.operand4, size)) return r;
    if (size > length) return STATUS_ILLEGAL_OPERAND;
  }
  if (int r = addDataArea(reader.areas, kind, start, length, size)) return r;
  if (!line.label.empty()) {
    if (int r = validateLabelName(line.label)) return r;
    defineLabel(reader, start, text);
  }
  return STATUS_OK;
}

int includeStatement(SymbolReading& reader) {
  SymbolReaderState& s = reader.state;
  const std::string& name = reader.line.operand2;
  if (s.includeDepth >= INCLUDE_LIMIT) {
    say(reader.console, "Could Not Nest Include.\n");
    return STATUS_INCLUDE_TOO_DEEP;
  }
  if (name.size() < 3) return STATUS_INVALID_INCLUDE;
  if (name.front() != '(' || name.back() != ')') {
    say(reader.console, "Invalid Include File Name.\n");
    return STATUS_INVALID_INCLUDE;
  }
  const std::string fileName = name.substr(1, name.size() - 2);
  int error = 0;
  std::FILE* file = openFileForReading(fileName, error);
  if (file == nullptr) {
    if (error == EMFILE || error == ENFILE) {
      // The file is there, but no more files can be open at once: the
      // nesting ends here, not the name.
      say(reader.console, "File open error.\n");
      sayDetail(reader.console, fileName + ": " + readOpenFailureText(error));
      return STATUS_INCLUDE_TOO_DEEP;
    }
    say(reader.console, "Invalid Include File Name.\n");
    sayDetail(reader.console, fileName + ": " + readOpenFailureText(error));
    return STATUS_INVALID_INCLUDE;
  }
  reader.filesRead.push_back({fileName, "the included file " + fileName, identityOf(file)});
  s.includeStack.push_back(file);
  s.positions.push_back({fileName, 0});
  ++s.includeDepth;
  say(reader.console, "%s%s\n", reader.line.operand1.c_str(), name.c_str());
  return STATUS_OK;
}

// One non-empty line; 0 to go on, otherwise the code that stops the reading.
int processLine(SymbolReading& reader, const std::string& text) {
  SymbolLine& line = reader.line;
  if (int r = tokenizeLine(text, reader.line)) return r;

  // Every directive begins with '#'.
  if (!line.operand1.empty() && line.operand1[0] == '#') {
    const int code = directiveCode(upper(line.operand1));
    // Directives count also inside skipped sections, so that nesting holds.
    if (code != STATUS_OPERATION_TYPE_MISMATCH) {
      if (int r = conditionDirective(reader, code, text)) return r;
    }
  }
  if (reader.state.conditionState != 0) return STATUS_OK;

  if (line.label.empty()) {
    if (int r = splitLabelForms(reader)) return r;
  }

  const std::string keyword = upper(line.operand1);
  if (!line.label.empty()) {
    if (int r = validateLabelName(line.label)) return r;
    if (keyword == "EQU") {
      std::uint32_t value = 0;
      if (int r = statementValue(reader, line.operand2, value)) return r;
      defineLabel(reader, value, text);
      return STATUS_OK;
    }
    if (!startsWith(keyword, "SA")) return STATUS_OPERATION_TYPE_MISMATCH;
  }
  if (startsWith(keyword, "SA") && keyword.size() <= 3) return dataAreaStatement(reader, keyword, text);
  if (startsWith(keyword, "#INCLUDE")) return includeStatement(reader);
  if (const int r = noteStatement(reader, keyword); r != NOT_A_NOTE) return r;
  if (const StatementReader read = commentStatementReader(keyword)) return read(reader);
  if (!line.operand1.empty() && directiveCode(keyword) == STATUS_OPERATION_TYPE_MISMATCH) {
    noteIgnoredLine(reader, text);
  }
  return STATUS_OK;
}

void closeFiles(SymbolReading& reader) {
  SymbolReaderState& s = reader.state;
  while (!s.includeStack.empty()) {
    std::fclose(s.includeStack.back());
    s.includeStack.pop_back();
  }
  s.includeDepth = 0;
  if (s.symbolFile != nullptr) std::fclose(s.symbolFile);
  s.symbolFile = nullptr;
}
}  // namespace

int directiveCode(const std::string& keyword) {
  for (const DirectiveRow& row : DirectiveTable) {
    if (keyword == row.keyword) return row.code;
  }
  return STATUS_OPERATION_TYPE_MISMATCH;
}

int tokenizeLine(const std::string& text, SymbolLine& line) {
  int slot = 0;
  bool labelTaken = false;
  int depth = 0;
  // The slot being filled, followed as `slot` moves on.
  std::string* current = &line.operand(0);
  const auto moveTo = [&](int next) {
    slot = next;
    if (slot < 4) current = &line.operand(slot);
  };
  for (std::size_t i = 0; i < text.size() && slot < 4; ++i) {
    const char c = text[i];
    switch (c) {
      case '\n':
        return STATUS_OK;
      case ';':
        line.comment = cutText(text.substr(i + 1), COMMENT_WIDTH);
        return STATUS_OK;
      case ' ':
      case '\t':
        if (slot == 0 && !current->empty()) moveTo(1);
        break;
      case ':':
        if (slot != 0) return STATUS_ILLEGAL_OPERAND;
        if (labelTaken) return STATUS_LABEL_ALREADY_DEFINED;
        if (current->size() > LABEL_WIDTH) return STATUS_LABEL_TOO_LONG;
        line.label = *current;
        current->clear();
        labelTaken = true;
        break;
      case ',':
        if (!current->empty()) moveTo(slot + 1);
        break;
      case '(':
        ++depth;
        if (slot == 0 && !current->empty()) moveTo(1);
        current->push_back(c);
        break;
      case ')':
        current->push_back(c);
        if (depth == 0) return STATUS_ILLEGAL_BRACKET;
        --depth;
        break;
      default: {
        // The run of plain characters from here goes on in one piece.
        // A slot stops at its limit, as it would character by character.
        const std::size_t room = SLOT_LIMIT - std::min(current->size(), SLOT_LIMIT - 1);
        std::size_t end = i + 1;
        while (end < text.size() && end - i < room && !TOKEN_BREAKS[static_cast<unsigned char>(text[end])]) ++end;
        current->append(text, i, end - i);
        i = end - 1;
        break;
      }
    }
    if (slot < 4 && current->size() >= SLOT_LIMIT) return STATUS_OPERAND_TOO_LONG;
  }
  return STATUS_OK;
}

int readSymbolFile(SymbolReading& reader) {
  SymbolReaderState& s = reader.state;
  s.reset();
  int error = 0;
  const std::string fileName = reader.chosenFile.empty() ? SYMBOL_FILE_NAME : reader.chosenFile;
  s.symbolFile = openFileForReading(fileName, error);
  if (s.symbolFile == nullptr) {
    // Only a symbol.h that is not there is no symbol file: one that is there
    // but cannot be read would leave the run without its labels, and so
    // would a symbol file asked for by name.
    if (reader.chosenFile.empty() && error == ENOENT) return 1;
    say(reader.console, reader.chosenFile.empty() ? "File open error.\n" : "Invalid File Name.\n");
    sayDetail(reader.console, fileName + ": " + readOpenFailureText(error));
    return SYMBOL_FILE_READ_ERROR;
  }
  reader.filesRead.push_back({fileName, "the symbol file " + fileName, identityOf(s.symbolFile)});
  say(reader.console, "Read Symbol file.\n");
  s.positions.push_back({fileName, 0});

  int result = STATUS_OK;
  std::string text;
  while (result == STATUS_OK) {
    reader.line.clear();
    text.clear();
    std::FILE* file = s.includeStack.empty() ? s.symbolFile : s.includeStack.back();
    const int r = readLine(file, text);
    if (r == LINE_READ_ERROR) {
      say(reader.console, "File read error.\n");
      closeFiles(reader);
      return SYMBOL_FILE_READ_ERROR;
    }
    // A last line without a line end is a line all the same.
    if (r != LINE_END_OF_FILE || !text.empty()) ++s.positions.back().line;
    if (r == LINE_END_OF_FILE && !text.empty()) {
      // Whatever a 1AH left behind it stays unread: the next read of this
      // file, after the line (or a file the line included), finds its end.
      std::fseek(file, 0, SEEK_END);
      result = processLine(reader, text);
      continue;
    }
    if (r == LINE_END_OF_FILE) {
      if (s.includeStack.empty()) {
        result = STATUS_END_OF_FILE;
        break;
      }
      std::fclose(s.includeStack.back());
      s.includeStack.pop_back();
      s.positions.pop_back();
      --s.includeDepth;
      continue;
    }
    if (r == LINE_TOO_LONG) {
      result = STATUS_LINE_TOO_LONG;
      break;
    }
    if (text.empty()) continue;
    result = processLine(reader, text);
  }
  warnOfIgnoredLines(reader);
  if (result == STATUS_END_OF_FILE && !s.openConditions.empty()) {
    // Everything after an #IF that never ends would be dropped unseen.
    const SymbolReaderState::OpenCondition& open = s.openConditions.back();
    result = STATUS_ILLEGAL_IF_ENDIF;
    say(reader.console, "ERROR CODE:%03d %s\n", result, messageText(result));
    say(reader.console, " %s\n", printableLine(open.text).c_str());
    sayDetail(reader.console, format("%s line %u", open.where.name.c_str(), open.where.line));
  } else if (result != STATUS_END_OF_FILE) {
    say(reader.console, "ERROR CODE:%03d %s\n", result, messageText(result));
    say(reader.console, " %s\n", printableLine(text).c_str());
    sayWhere(reader);
  }
  closeFiles(reader);
  return result;
}
