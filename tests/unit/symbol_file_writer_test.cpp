#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/text_format.h"
#include "labels/data_area_kind.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "symbols/comment_statements.h"
#include "symbols/symbol_file.h"
#include "symbols/symbol_file_writer.h"

namespace fs = std::filesystem;

namespace {
// The two lists that a symbol file describes.
struct Symbols {
  LabelTable labels;
  DataAreaList dataAreas;
  LineComments comments;
};

void addLabel(Symbols& symbols, const char* name, std::uint32_t address, const char* comment = "") {
  symbols.labels.append(Label{address, 0, name, comment});
}

TEST(SymbolFileWriter, LabelsAndAreasSortedByAddressAreaTakingItsFirstLabel) {
  Symbols run;
  addLabel(run, "MAIN", 0x8000, " entry");
  addLabel(run, "MSG", 0x8010);
  addLabel(run, "TABLE", 0xA000);
  addLabel(run, "LBL8004", 0x8004);
  addDataArea(run.dataAreas, AREA_STRING, 0x8010, 5, 0);
  addDataArea(run.dataAreas, AREA_WORDS, 0xA000, 2, 0);
  addDataArea(run.dataAreas, AREA_BITS, 0x9000, 0x40, 8);
  addDataArea(run.dataAreas, AREA_BYTES, 0x8020, 1, 0);
  EXPECT_EQ(symbolFileText(run.labels, run.dataAreas, "SYMBOLS OF [p.bin]"),
            ";SYMBOLS OF [p.bin]\n"
            "MAIN\tEQU\t8000H\t; entry\n"
            "LBL8004\tEQU\t8004H\n"
            "MSG:\tSAS\t8010H,8014H\n"
            "\tSA\t8020H\n"
            "\tSAB\t9000H,903FH,8\n"
            "TABLE:\tSAW\t0A000H\n");
}

// Read back, an area may not start inside an earlier one: an area comes after
// the areas that start inside it, and of two overlapping areas the one that
// owns the shared bytes stays first.
TEST(SymbolFileWriter, AreaComesAfterTheAreasStartingInsideIt) {
  struct Case {
    const char* name;
    std::vector<DataArea> areas;  // in list order
    const char* expected;
  };
  const Case cases[] = {
      {"nested", {{AREA_BYTES, 0x8000, 0x100, 0}, {AREA_BYTES, 0x7F00, 0x200, 0}, {AREA_BYTES, 0x9000, 0x10, 0}},
       "FIRST:\tSA\t8000H,80FFH\n"
       "\tSA\t7F00H,80FFH\n"
       "SECOND:\tSA\t9000H,900FH\n"},
      {"two inside one",
       {{AREA_WORDS, 0x8040, 4, 0}, {AREA_STRING, 0x8010, 3, 0}, {AREA_BYTES, 0x8000, 0x100, 0}},
       "FIRST\tEQU\t8000H\n"
       "\tSAS\t8010H,8012H\n"
       "\tSAW\t8040H,8043H\n"
       "\tSA\t8000H,80FFH\n"
       "SECOND\tEQU\t9000H\n"},
      {"overlapping", {{AREA_BYTES, 0x8080, 0x100, 0}, {AREA_BYTES, 0x8000, 0x100, 0}},
       "FIRST\tEQU\t8000H\n"
       "\tSA\t8080H,817FH\n"
       "\tSA\t8000H,80FFH\n"
       "SECOND\tEQU\t9000H\n"},
  };
  for (const Case& c : cases) {
    Symbols run;
    addLabel(run, "SECOND", 0x9000);
    addLabel(run, "FIRST", 0x8000);
    for (const DataArea& area : c.areas)
      ASSERT_EQ(addDataArea(run.dataAreas, area.kind, area.start, area.length, area.elementSize), 0) << c.name;
    EXPECT_EQ(symbolFileText(run.labels, run.dataAreas, "T"), std::string(";T\n") + c.expected) << c.name;
  }
}

// Labels of one address keep their list order: the first one names the
// address in operands, and it is the one an area at that address takes.
TEST(SymbolFileWriter, LabelsOfOneAddressKeepTheirOrder) {
  Symbols run;
  addLabel(run, "ZED", 0x8100);
  addLabel(run, "ALPHA", 0x8100);
  addLabel(run, "EARLY", 0x8000);
  addDataArea(run.dataAreas, AREA_BYTES, 0x8100, 2, 0);
  EXPECT_EQ(symbolFileText(run.labels, run.dataAreas, "T"),
            ";T\n"
            "EARLY\tEQU\t8000H\n"
            "ZED:\tSA\t8100H,8101H\n"
            "ALPHA\tEQU\t8100H\n");
}

class SymbolFileRoundTrip : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("torvdis_symwrite_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // The lists that reading the written text gives.
  static Symbols readBack(const Symbols& written) {
    {
      std::ofstream out("symbol.h", std::ios::binary);
      out << symbolFileText(written.labels, written.dataAreas, "T") << commentStatementsText(written.comments);
    }
    Symbols read;
    SymbolReaderState state;
    std::vector<FileRead> filesRead;
    std::ostringstream console;
    Console reportTo(console);
    SymbolReading reading{state, read.labels, read.dataAreas, filesRead, reportTo, read.comments};
    EXPECT_EQ(readSymbolFile(reading), 1) << console.str();
    return read;
  }
  fs::path previous_;
  fs::path dir_;
};

// What is written reads back into the same labels and areas.
TEST_F(SymbolFileRoundTrip, ReadingTheTextRebuildsBothLists) {
  Symbols written;
  addLabel(written, "B_LAST", 0x9000, " comment; with semicolon");
  addLabel(written, "START", 0x8000);
  addLabel(written, "DAT8100", 0x8100);
  addLabel(written, "MDL8200", 0x8200);
  addLabel(written, "OUTSIDE", 0xF000, "  two blanks");
  ASSERT_EQ(addDataArea(written.dataAreas, AREA_BYTES, 0x8100, 0x20, 0), 0);
  ASSERT_EQ(addDataArea(written.dataAreas, AREA_BITS, 0x80F0, 0x40, 16), 0);
  ASSERT_EQ(addDataArea(written.dataAreas, AREA_WORDS, 0x9000, 6, 0), 0);
  ASSERT_EQ(addDataArea(written.dataAreas, AREA_STRING, 0x8300, 4, 0), 0);
  const Symbols read = readBack(written);

  // The labels come back in address order.
  const std::vector<std::pair<std::string, std::uint32_t>> sorted = {
      {"START", 0x8000}, {"DAT8100", 0x8100}, {"MDL8200", 0x8200}, {"B_LAST", 0x9000}, {"OUTSIDE", 0xF000}};
  ASSERT_EQ(read.labels.entries.size(), sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    EXPECT_EQ(read.labels.entries[i].name, sorted[i].first);
    EXPECT_EQ(read.labels.entries[i].address, sorted[i].second);
    for (const Label& was : written.labels.entries) {
      if (was.name != sorted[i].first) continue;
      EXPECT_EQ(read.labels.entries[i].comment, was.comment) << was.name;
    }
  }
  // The same areas own the same bytes, with the same kind and element size.
  ASSERT_EQ(read.dataAreas.entries.size(), written.dataAreas.entries.size());
  for (std::uint32_t address = 0x8000; address < 0x9100; ++address) {
    const DataArea* a = findDataArea(read.dataAreas, address);
    const DataArea* b = findDataArea(written.dataAreas, address);
    ASSERT_EQ(a == nullptr, b == nullptr) << std::hex << address;
    if (!a) continue;
    EXPECT_EQ(a->kind, b->kind) << std::hex << address;
    EXPECT_EQ(a->start, b->start) << std::hex << address;
    EXPECT_EQ(a->length, b->length) << std::hex << address;
    EXPECT_EQ(a->elementSize, b->elementSize) << std::hex << address;
  }
  // What was read writes the same text: a run that starts from the file and
  // learns nothing new leaves it unchanged.
  EXPECT_EQ(symbolFileText(read.labels, read.dataAreas, "T"), symbolFileText(written.labels, written.dataAreas, "T"));
}
// Every kind is written by its keyword, with no end at its default length,
// and reads back as the same kind and length.
TEST_F(SymbolFileRoundTrip, EveryKindByItsKeywordAndDefaultLength) {
  Symbols written;
  std::string expected = ";T\n";
  std::uint32_t start = 0x8000;
  for (const DataAreaKindRow& row : DATA_AREA_KINDS) {
    ASSERT_EQ(addDataArea(written.dataAreas, row.kind, start, row.defaultLength, 0), 0) << row.keyword;
    ASSERT_EQ(addDataArea(written.dataAreas, row.kind, start + 0x10, row.defaultLength + 1, 0), 0) << row.keyword;
    expected += format("\t%s\t%XH\n\t%s\t%XH,%XH\n", row.keyword, start, row.keyword, start + 0x10,
                       start + 0x10 + row.defaultLength);
    start += 0x100;
  }
  EXPECT_EQ(symbolFileText(written.labels, written.dataAreas, "T"), expected);
  const Symbols read = readBack(written);
  ASSERT_EQ(read.dataAreas.entries.size(), written.dataAreas.entries.size());
  for (std::size_t k = 0; k < read.dataAreas.entries.size(); ++k) {
    EXPECT_EQ(read.dataAreas.entries[k].kind, written.dataAreas.entries[k].kind) << k;
    EXPECT_EQ(read.dataAreas.entries[k].length, written.dataAreas.entries[k].length) << k;
  }
}
}  // namespace

namespace {
// Comments on addresses come back as they were: the blank after ";" is
// kept, an empty block line stays a line, and a comment with a ";" stays one.
TEST_F(SymbolFileRoundTrip, CommentStatementsReadBackUnchanged) {
  Symbols written;
  written.comments.addBlockLine(0x8000, " Prints the text at HL.");
  written.comments.addBlockLine(0x8000, "");
  written.comments.addBlockLine(0x8000, "  indented");
  written.comments.addBlockLine(0xC000, "x");
  written.comments.addEndOfLine(0x8003, " one; two", 79);
  written.comments.addEndOfLine(0x8000, "", 79);
  written.comments.addEndOfLine(0x0005, std::string(79, 'c'), 79);
  EXPECT_EQ(commentStatementsText(written.comments),
            "\tCOMMENT\t0005H\t;" + std::string(79, 'c') +
                "\n"
                "\tBLOCK\t8000H\t; Prints the text at HL.\n"
                "\tBLOCK\t8000H\t;\n"
                "\tBLOCK\t8000H\t;  indented\n"
                "\tCOMMENT\t8000H\t;\n"
                "\tCOMMENT\t8003H\t; one; two\n"
                "\tBLOCK\t0C000H\t;x\n");
  const Symbols read = readBack(written);
  EXPECT_EQ(read.comments.blocks, written.comments.blocks);
  EXPECT_EQ(read.comments.endOfLine, written.comments.endOfLine);
  EXPECT_EQ(commentStatementsText(read.comments), commentStatementsText(written.comments));
}
}  // namespace
