// Nothing is lost and nothing is half-written: a read error fails the run, an
// output is written whole or not at all, and no file the run read is written
// over or blocks the run.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "e2e_support.h"
#include "listing_frame.h"

namespace fs = std::filesystem;

namespace {
// 64 bytes of a program, with no byte that a text format treats specially.
std::string program(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(0x30 + i * 7 % 0x50));
  return bytes;
}

// Makes `name` by converting a raw program with torvdis itself.
void convertInto(const ScratchDir& dir, const std::string& option, const std::string& made, const std::string& name,
                 std::size_t size = 64) {
  dir.write("conv.dat", program(size));
  RunResult r = runTorvdis(dir.path(), {"conv.dat", "/adr", "7000H", option});
  ASSERT_EQ(r.status, 0) << r.output;
  fs::rename(dir.path() / made, dir.path() / name);
  fs::remove(dir.path() / "conv.dat");
}

// ---------------------------------------------------------------------------
// A read error in the middle of a file is a failure, not the end of the file.

struct ReadFaultCase {
  std::string name;
  void (*prepare)(const ScratchDir&);
  std::string args;
  std::string faultFile;   // the file whose reading fails
  std::string console;     // after the banner, with the fault
  std::string output;      // written by a sound run, absent after the faulty one
};

void prepareHexText(const ScratchDir& dir) {
  std::string text;
  for (int i = 0; i < 16; ++i) text += "3E01C9\n";
  dir.write("q.txt", text);
}
void preparePbf(const ScratchDir& dir) { convertInto(dir, "/p", "conv.pbf", "q.pbf"); }
void prepareBasic(const ScratchDir& dir) { convertInto(dir, "/bas", "conv.bas", "q.bas"); }
void preparePjHex(const ScratchDir& dir) { convertInto(dir, "/pj", "conv.hex", "q.hex"); }
void prepareIntelHex(const ScratchDir& dir) { convertInto(dir, "/hex", "conv.ihx", "q.ihx"); }
void prepareSymbolFile(const ScratchDir& dir) {
  dir.write("p.bin", "\x3E\x01\xC9");
  std::string text;
  for (int i = 0; i < 16; ++i) {
    const std::string number = std::to_string(i);
    text += 'L';
    text += number;
    text += " EQU ";
    text += number;
    text += '\n';
  }
  dir.write("symbol.h", text);
}
void prepareInclude(const ScratchDir& dir) {
  prepareSymbolFile(dir);
  fs::rename(dir.path() / "symbol.h", dir.path() / "sub.h");
  dir.write("symbol.h", "#INCLUDE(sub.h)\n");
}
void prepareCassette(const ScratchDir& dir) { convertInto(dir, "/cmt", "conv.cmt", "t.cmt", 600); }

const ReadFaultCase READ_FAULT_CASES[] = {
    {"HexText", prepareHexText, "q.txt /adr 7000H /b", "q.txt", "Input : q.txt \nFile read error.\n  q.txt: the file could not be read to its end\n", "q.bin"},
    {"Pbf", preparePbf, "q.pbf /b", "q.pbf", "Input : q.pbf \nFile read error.\n  q.pbf: the file could not be read to its end\n", "q.bin"},
    {"BasicData", prepareBasic, "q.bas /b", "q.bas", "Input : q.bas \nFile read error.\n  q.bas: the file could not be read to its end\n", "q.bin"},
    {"PjHex", preparePjHex, "q.hex /b", "q.hex", "Input : q.hex \nFile read error.\n  q.hex: the file could not be read to its end\n", "q.bin"},
    {"IntelHex", prepareIntelHex, "q.ihx /b", "q.ihx", "Input : q.ihx \nFile read error.\n  q.ihx: the file could not be read to its end\n", "q.bin"},
    {"SymbolFile", prepareSymbolFile, "p.bin /adr 7000H", "symbol.h", "Read Symbol file.\nFile read error.\n",
     "p.lst"},
    {"IncludedFile", prepareInclude, "p.bin /adr 7000H /nc", "sub.h",
     "Read Symbol file.\n#INCLUDE(sub.h)\nFile read error.\n", "p.s"},
    {"CassetteSplit", prepareCassette, "t.cmt /spl", "t.cmt", "Input : t.cmt \nFile read error.\n  t.cmt at byte 20\nDone.\n",
     "t.bin01.cmt"},
};

class ReadFault : public testing::TestWithParam<ReadFaultCase> {};

TEST_P(ReadFault, FailsAndWritesNothing) {
  const ReadFaultCase& c = GetParam();
  ScratchDir dir;
  c.prepare(dir);
  const std::set<std::string> before = namesIn(dir);
  // Read through the shim without a fault, the file gives a sound run.
  RunResult sound = runWith(dir, preloadShim() + " TORVDIS_FAULT_FILE=" + c.faultFile, c.args);
  ASSERT_EQ(sound.status, 0) << sound.output;
  ASSERT_TRUE(dir.exists(c.output)) << sound.output;
  for (const std::string& name : namesIn(dir)) {
    if (before.count(name) == 0) fs::remove(dir.path() / name);
  }

  RunResult faulty =
      runWith(dir, preloadShim() + " TORVDIS_FAULT_FILE=" + c.faultFile + " TORVDIS_FAULT_AFTER=20", c.args);
  EXPECT_EQ(faulty.output, BANNER + c.console);
  EXPECT_EQ(faulty.status, 1);
  EXPECT_EQ(namesIn(dir), before) << "no file is written";
}

INSTANTIATE_TEST_SUITE_P(FileSafety, ReadFault, testing::ValuesIn(READ_FAULT_CASES),
                         [](const testing::TestParamInfo<ReadFaultCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Each input is read once: a file that changes after it was read is not read
// again, with or without base and start address records.

TEST(FileSafety, IntelHexIsReadOnce) {
  struct Case {
    std::string records;  // the file as the run finds it
    std::string rewritten;  // what it turns into once it was read
  };
  const Case cases[] = {
      {":037000003E01C985\n:00000001FF\n", ":037000000000008D\n:00000001FF\n"},
      {":020000040000FA\n:037000003E01C985\n:040000050000700087\n:00000001FF\n",
       ":020000040000FA\n:037000000000008D\n:040000050000700087\n:00000001FF\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("p.ihx", c.records);
    dir.write("other.ihx", c.rewritten);
    RunResult r =
        runWith(dir, preloadShim() + " TORVDIS_FAULT_FILE=p.ihx TORVDIS_SWAP_FILE=other.ihx", "p.ihx /b");
    EXPECT_EQ(r.output, BANNER + "Input : p.ihx \nBin File Created.\n") << c.records;
    EXPECT_EQ(r.status, 0) << c.records;
    EXPECT_EQ(dir.read("p.bin"), "\x3E\x01\xC9") << c.records;
  }
}

// ---------------------------------------------------------------------------
// A large text input is read through a buffer, not a seek per line: 100 MB
// load or fail within a bound that only a return to per-line system calls
// (minutes) would break.

struct LargeInputCase {
  std::string name;
  std::string file;
  std::string line;
  std::string args;
  std::string console;
};

class LargeInput : public testing::TestWithParam<LargeInputCase> {};

TEST_P(LargeInput, FinishesWithinBound) {
  const LargeInputCase& c = GetParam();
  ScratchDir dir;
  // 100 blocks of 1 MB of the line.
  std::string block;
  while (block.size() < (1u << 20)) block += c.line;
  {
    std::ofstream out(dir.path() / c.file, std::ios::binary);
    for (int i = 0; i < 100; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    ASSERT_TRUE(out.good());
  }
  const auto start = std::chrono::steady_clock::now();
  RunResult r = runWith(dir, "", c.args);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.output, BANNER + c.console);
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(seconds, 30.0);
}

const LargeInputCase LARGE_INPUT_CASES[] = {
    {"IntelHexBlankCrLfLines", "q.ihx", "\r\n", "q.ihx /b",
     "Input : q.ihx \nOutput Buffer Not Allocated.\n  q.ihx: the records leave no address range\n"},
    {"HexTextBlankLines", "q.txt", "\n", "q.txt /adr 7000H /b", "Input : q.txt \nFile no data.\n"},
};

INSTANTIATE_TEST_SUITE_P(FileSafety, LargeInput, testing::ValuesIn(LARGE_INPUT_CASES),
                         [](const testing::TestParamInfo<LargeInputCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// An output that cannot be written whole leaves what had its name untouched
// and no temporary file behind. The file size limit stands in for a full disk.

struct FullDiskCase {
  std::string name;
  std::vector<FileSpec> inputs;
  std::string args;
  std::string kept;     // an older file of the output's name
  std::string console;  // the message of the failed write
};

const std::string BIG = program(4096);

const FullDiskCase FULL_DISK_CASES[] = {
    {"Listing", {{"p.bin", BIG}}, "p.bin /adr 0", "p.lst", "File Write Error.\n"},
    {"Source", {{"p.bin", BIG}}, "p.bin /adr 0 /nc", "p.s", "File Write Error.\n"},
    {"Conversion", {{"p.bin", BIG}}, "p.bin /adr 0 /hex", "p.ihx", "File Write Error.\n"},
    {"Bitmap", {{"p.bin", BIG}}, "p.bin /adr 0 /bmp", "p.bmp", "File Write Error.\n"},
    {"SplitPiece", {}, "t.cmt /spl", "t.bin01.cmt", "File Write Error.\n"},
    {"ExtractedBitmap", {{"p.bin", BIG}, {"symbol.h", "X SAB 0,02FFH,0C0H\n"}}, "p.bin /adr 0 /img /nc",
     "X.bmp", "Bitmap File [X.bmp] not crated.\n"},
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, LeavesTheOldFileAndNoTemporary) {
  const FullDiskCase& c = GetParam();
  ScratchDir dir;
  for (const FileSpec& input : c.inputs) dir.write(input.name, input.bytes);
  if (c.name == "SplitPiece") convertInto(dir, "/cmt", "conv.cmt", "t.cmt", 4096);
  dir.write(c.kept, "older file\n");
  const std::set<std::string> before = namesIn(dir);
  // An ignored XFSZ makes a write past the limit fail with EFBIG instead of
  // ending the process; a limit of one block lets no output through.
  RunResult r = runWith(dir, "trap '' XFSZ; ulimit -f 1;", c.args);
  EXPECT_NE(r.output.find(c.console), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Created"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("DISASSEMBLY COMPLETE"), std::string::npos) << r.output;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(dir.read(c.kept), "older file\n");
  EXPECT_EQ(namesIn(dir), before) << "a temporary file stayed behind";
}

INSTANTIATE_TEST_SUITE_P(FileSafety, FullDisk, testing::ValuesIn(FULL_DISK_CASES),
                         [](const testing::TestParamInfo<FullDiskCase>& info) { return info.param.name; });

// A sound run replaces an older output whole and keeps its access rights.
TEST(FileSafety, OutputReplacesTheOldFileAndKeepsItsRights) {
  ScratchDir dir;
  dir.write("p.bin", "\x3E\x01\xC9");
  dir.write("p.ihx", std::string(1000, 'x'));
  fs::permissions(dir.path() / "p.ihx", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  RunResult r = runTorvdis(dir.path(), {"p.bin", "/adr", "7000H", "/hex"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(dir.read("p.ihx"), ":037000003E01C985\n:00000001FF\n");
  EXPECT_EQ(fs::status(dir.path() / "p.ihx").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"p.bin", "p.ihx"}));
}

// An output that is a link is written through to the file it leads to.
TEST(FileSafety, LinkedOutputIsWrittenThrough) {
  ScratchDir dir;
  dir.write("p.bin", "\x3E\x01\xC9");
  fs::create_directory(dir.path() / "out");
  fs::create_symlink("out/kept.ihx", dir.path() / "p.ihx");
  RunResult r = runTorvdis(dir.path(), {"p.bin", "/adr", "7000H", "/hex"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "p.ihx"));
  EXPECT_EQ(dir.read("out/kept.ihx"), ":037000003E01C985\n:00000001FF\n");
}

// ---------------------------------------------------------------------------
// A failed write through a link leaves the link: a bitmap linked to a device
// that is full keeps its link.

TEST(FileSafety, FailedBitmapWriteKeepsTheLink) {
  struct Case {
    std::vector<FileSpec> inputs;
    std::vector<std::string> args;
    std::string link;
    std::string message;
  };
  const Case cases[] = {
      {{{"p.bin", std::string(4, '\x01')}, {"symbol.h", "X SAB 0,3,1\n"}},
       {"p.bin", "/adr", "0", "/img"},
       "X.bmp",
       "Bitmap File [X.bmp] not crated.\n"},
      {{{"p.bin", std::string(192, '\x01')}}, {"p.bin", "/adr", "0", "/bmp"}, "p.bmp", "File Write Error.\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    for (const FileSpec& input : c.inputs) dir.write(input.name, input.bytes);
    fs::create_symlink("/dev/full", dir.path() / c.link);
    RunResult r = runTorvdis(dir.path(), c.args);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / c.link))) << c.link;
    EXPECT_EQ(fs::read_symlink(dir.path() / c.link), "/dev/full");
  }
}

// ---------------------------------------------------------------------------
// No output is written over a file the run read: the symbol file or an
// included file, under its own name or through a link.

E2ECase refused(const std::string& name, std::vector<FileSpec> inputs, std::vector<FileSpec> links,
                const std::string& console, std::vector<FileSpec> kept) {
  return {.name = name,
          .inputs = std::move(inputs),
          .args = {"p.bin", "/adr", "7000H"},
          .expectedStdout = console,
          .expectedFiles = std::move(kept),
          .exitStatus = 1,
          .links = std::move(links)};
}

// The refusal names the file in the way and what it was to the run.
std::string refusal(const std::string& detail) {
  return BANNER + "Read Symbol file.\nInvalid Source File Name.\n  " + detail + "\n";
}

const E2ECase PROTECTED_INPUT_CASES[] = {
    refused("ListingIsTheIncludedFile", {{"p.bin", "\xC9"}, {"symbol.h", "#INCLUDE(p.lst)\n"}, {"p.lst", "A EQU 1\n"}},
            {},
            BANNER + "Read Symbol file.\n#INCLUDE(p.lst)\nInvalid Source File Name.\n"
                     "  p.lst: the output would be the included file p.lst\n",
            {{"p.lst", "A EQU 1\n"}}),
    refused("ListingLinksToTheSymbolFile", {{"p.bin", "\xC9"}, {"symbol.h", "A EQU 1\n"}}, {{"p.lst", "symbol.h"}},
            refusal("p.lst: the output would be the symbol file symbol.h"), {{"symbol.h", "A EQU 1\n"}}),
    // The symbol file that /sym writes is an output like any other.
    {.name = "SymbolOutputIsTheIncludedFile",
     .inputs = {{"p.bin", "\xC9"}, {"symbol.h", "#INCLUDE(p.sym)\n"}, {"p.sym", "A EQU 1 ; mine\n"}},
     .args = {"p.bin", "/adr", "7000H", "/sym"},
     .expectedStdout = BANNER + "Read Symbol file.\n#INCLUDE(p.sym)\nInvalid Source File Name.\n"
                                "  p.sym: the output would be the included file p.sym\n",
     .expectedFiles = {{"p.sym", "A EQU 1 ; mine\n"}},
     .exitStatus = 1,
     .absentFiles = {"p.lst"}},
    {.name = "SymbolOutputLinksToTheSymbolFile",
     .inputs = {{"p.bin", "\xC9"}, {"symbol.h", "A EQU 1 ; mine\n"}},
     .args = {"p.bin", "/adr", "7000H", "/t", "/sym"},
     .expectedStdout = refusal("p.sym: the output would be the symbol file symbol.h"),
     .expectedFiles = {{"symbol.h", "A EQU 1 ; mine\n"}},
     .exitStatus = 1,
     .absentFiles = {"p.lst"},
     .links = {{"p.sym", "symbol.h"}}},
    {.name = "SplitPieceLinksToTheSymbolFile",
     .inputs = {{"t.cmt", hexBytes("3A 70 00 90 3A 01 C9 37 3A 00 00")}, {"symbol.h", "A EQU 1\n"}},
     .args = {"t.cmt", "/spl"},
     .expectedStdout = BANNER + "Read Symbol file.\nInput : t.cmt \nFile open error.\n  t.bin01.cmt: it is the symbol file symbol.h\nDone.\n",
     .expectedFiles = {{"symbol.h", "A EQU 1\n"}},
     .exitStatus = 1,
     .links = {{"t.bin01.cmt", "symbol.h"}}},
    {.name = "ExtractedBitmapIsTheIncludedFile",
     .inputs = {{"p.bin", "\x01\xC9"}, {"symbol.h", "X SAB 7000H,7000H,1\n#INCLUDE(X.bmp)\n"}, {"X.bmp", "; pictures\n"}},
     .args = {"p.bin", "/adr", "7000H", "/img", "/nc"},
     .expectedStdout = passConsole("p.bin", 2,
                                   {.beforeInput = "Read Symbol file.\n#INCLUDE(X.bmp)\n",
                                    .beforeFinalPass = "Bitmap File [X.bmp] not crated.\n", .outputFailed = true}),
     .expectedFiles = {{"X.bmp", "; pictures\n"}},
     .exitStatus = 1},
};

INSTANTIATE_E2E(ProtectedInputs, PROTECTED_INPUT_CASES);

// ---------------------------------------------------------------------------
// Only regular files are read: a FIFO or a device as input, symbol file or
// include is refused at once instead of blocking or reading for ever.

TEST(FileSafety, OnlyRegularFilesAreRead) {
  struct Case {
    std::string name;
    std::string special;  // made a FIFO ("fifo") or a link to a device
    std::string symbolFile;
    std::string args;
    std::string console;
    int status;
  };
  const std::string notRegularInclude =
      "Read Symbol file.\nInvalid Include File Name.\n  sub.h: not a regular file\n"
      "ERROR CODE:017 Invalid Include File Name\n #INCLUDE(sub.h)\n  symbol.h line 1\n"
      "Input : p.bin \n PASS 1 END \n PASS 2 END\nDISASSEMBLY COMPLETE\nSymbol file had errors.\n";
  const Case cases[] = {
      {"sub.h", "fifo", "#INCLUDE(sub.h)\n", "p.bin /adr 7000H", notRegularInclude, 1},
      {"sub.h", "/dev/zero", "#INCLUDE(sub.h)\n", "p.bin /adr 7000H", notRegularInclude, 1},
      {"symbol.h", "/dev/zero", "", "p.bin /adr 7000H", "File open error.\n  symbol.h: not a regular file\n", 1},
      {"q.bin", "fifo", "", "q.bin /adr 7000H", "Input : q.bin \nInvalid File Name.\n  q.bin: not a regular file\n", 1},
      {"q.bin", "/dev/zero", "", "q.bin /adr 7000H",
       "Input : q.bin \nInvalid File Name.\n  q.bin: not a regular file\n", 1},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("p.bin", "\xC9");
    if (!c.symbolFile.empty()) dir.write("symbol.h", c.symbolFile);
    if (c.special == "fifo") {
      ASSERT_EQ(mkfifo((dir.path() / c.name).c_str(), 0600), 0);
    } else {
      fs::create_symlink(c.special, dir.path() / c.name);
    }
    // The time limit turns a run that blocks into a failure instead of a hang.
    RunResult r = runWith(dir, "timeout 20", c.args);
    EXPECT_EQ(r.output, BANNER + c.console) << c.name << " " << c.special;
    EXPECT_EQ(r.status, c.status) << c.name << " " << c.special;
  }
}

// ---------------------------------------------------------------------------
// An include that fails for want of file descriptors says so; it is no
// invalid name.

TEST(FileSafety, IncludeWithoutFreeDescriptorsNamesTheCause) {
  ScratchDir dir;
  dir.write("p.bin", "\xC9");
  dir.write("symbol.h", "#INCLUDE(symbol.h)\n");
  RunResult r = runWith(dir, "ulimit -n 32;", "p.bin /adr 7000H");
  EXPECT_NE(r.output.find("#INCLUDE(symbol.h)\nFile open error.\n  symbol.h: Too many open files\n"
                          "ERROR CODE:018 Could Not Nest Include\n #INCLUDE(symbol.h)\n  symbol.h line 1\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("Invalid Include File Name"), std::string::npos) << r.output;
  // The symbol file's error does not stop the disassembly, but fails the run.
  EXPECT_NE(r.output.find("  symbol.h line 1\nInput : p.bin \n"), std::string::npos) << r.output;
  EXPECT_TRUE(r.output.ends_with("DISASSEMBLY COMPLETE\nSymbol file had errors.\n")) << r.output;
  EXPECT_EQ(r.status, 1);
}
}  // namespace
