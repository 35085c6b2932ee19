#include "image/cassette.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "common/file_identity.h"
#include "common/output_check.h"
#include "image/load_input.h"
#include "image/load_report.h"
#include "common/text_format.h"

namespace {
constexpr std::uint8_t CMT_MARK = 0x3A;
constexpr std::uint8_t BASIC_MARK = 0xD3;
constexpr std::uint32_t AUTO_LOADER_ADDRESS = 0xEA68;
constexpr std::uint32_t BLOCK_SIZE = 255;
constexpr int BASIC_END_ZEROS = 12;

std::uint8_t headerChecksum(std::uint32_t high, std::uint32_t low) {
  return static_cast<std::uint8_t>((0x100 - ((high + low) % 256)) % 256);
}

bool coversAutoLoader(const MemoryImage& image) {
  if (AUTO_LOADER_ADDRESS < image.start) return false;
  std::uint32_t index = AUTO_LOADER_ADDRESS - image.start;
  return index < image.length && image.data[index] != 0;
}

// Reads one machine-code program; false after a reported failure.
bool loadProgram(const LoadInput& input, MemoryImage& image) {
  std::FILE* in = input.file;
  std::uint8_t header[4];
  if (std::fread(header, 1, sizeof header, in) != sizeof header) {
    sayByteFault(input, std::ferror(in) ? "File read error.\n" : "Read to end of file.\n");
    return false;
  }
  if (header[0] != CMT_MARK) {
    sayFileFault(input, "No cmt(binary) Format.\n",
                 format("not a cassette image: it begins with %02XH, a program with 3AH", header[0]));
    return false;
  }
  std::uint8_t computed = headerChecksum(header[1], header[2]);
  if (computed != header[3]) {
    sayByteFault(input, format("Checksum 0x%02x 0x%02x error.\n", computed, header[3]));
    return false;
  }
  image.start = header[1] * 256u + header[2];
  image.exec = input.address(0);
  try {
    image.allocate(ADDRESS_SPACE - image.start);
  } catch (const std::bad_alloc&) {
    sayByteFault(input, "Output Buffer Not Allocated.\n");
    return false;
  }

  for (;;) {
    std::uint8_t head[2];
    if (std::fread(head, 1, sizeof head, in) != sizeof head) {
      sayByteFault(input, "File read error.\n");
      return false;
    }
    if (head[0] != CMT_MARK) {
      sayByteFault(input, "No cmt(binary) Format.\n");
      return false;
    }
    std::uint32_t n = head[1];
    if (n == 0) {
      std::fgetc(in);  // the trailer's last byte; a file may end without it
      if (std::ferror(in)) {
        sayByteFault(input, "File read error.\n");
        return false;
      }
      break;
    }
    // The block checksum is read with the data but deliberately not checked.
    std::uint8_t block[BLOCK_SIZE + 1];
    if (std::fread(block, 1, n + 1, in) != n + 1) {
      sayByteFault(input, "File read error.\n");
      return false;
    }
    if (n > image.capacity - image.length) {
      // More data than the address space above the load address holds.
      sayByteFault(input, "Buffer over flow.\n");
      return false;
    }
    std::copy(block, block + n, image.data.begin() + image.length);
    image.length += n;
  }
  image.end = image.start + image.length - 1;
  return true;
}

// Copies the programs of a cassette image into one file each.
class CassetteSplitter {
 public:
  CassetteSplitter(const LoadInput& input, const std::string& outputName, const std::vector<FileRead>& filesRead,
                   OutputRegister& outputs)
      : input_(input), outputName_(outputName), filesRead_(filesRead), outputs_(outputs) {}

  int split() {
    // The whole tape is read before the first piece is written, so that a
    // tape that cannot be read to its end gives no pieces at all.
    if (!readTape()) {
      sayByteFault(input_, "File read error.\n");
      return 1;
    }
    int byte = next();
    while (byte != EOF) {
      // The byte that ends a machine-code program may begin a BASIC one.
      if (byte == CMT_MARK && copyMachineCode(byte) != 0) return 1;
      if (byte == BASIC_MARK && copyBasic() != 0) return 1;
      byte = next();
    }
    return 0;
  }

 private:
  bool readTape() {
    std::FILE* in = input_.file;
    std::vector<std::uint8_t> block(1 << 16);
    for (;;) {
      const std::size_t got = std::fread(block.data(), 1, block.size(), in);
      tape_.insert(tape_.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
      if (got < block.size()) return std::ferror(in) == 0;
    }
  }

  // The next byte of the tape, EOF after its last.
  int next() { return position_ < tape_.size() ? tape_[position_++] : EOF; }

  // Opens the next piece; false after a reported failure. A file the run
  // read may stand under the piece's name (a link), and is never overwritten.
  bool openPiece(OutputFile& piece, const std::string& name) {
    const FileRead* read = fileReadAt(name, filesRead_);
    const OutputClaim* other = read ? nullptr : outputs_.claim(name, "a piece");
    piece.guardAgainst(filesRead_);
    if (read || other || !piece.open(name)) {
      say(input_.console, "File open error.\n");
      if (read) {
        sayDetail(input_.console, name + ": it is " + read->role);
      } else if (other) {
        sayDetail(input_.console, name + ": a piece would be " + other->role + " " + other->name);
      } else {
        sayFileDetail(input_.console, name, piece.error());
      }
      return false;
    }
    return true;
  }

  // Closes a piece; false (reported) when any of its bytes did not reach it.
  bool closePiece(OutputFile& piece) {
    if (piece.close()) return true;
    say(input_.console, "File Write Error.\n");
    sayFileDetail(input_.console, piece.name(), piece.error());
    return false;
  }

  // On return `last` holds the byte that ended the program (EOF at the end of
  // the input), which the caller examines for a BASIC program.
  int copyMachineCode(int& last) {
    int high = next();
    int low = next();
    int stored = next();
    if (stored == EOF) {
      // A lone mark at the end of the input: no program to copy.
      sayByteFault(input_, "Detect unknown data.\n");
      last = EOF;
      return 0;
    }
    std::uint8_t computed = headerChecksum(static_cast<std::uint32_t>(high), static_cast<std::uint32_t>(low));
    if (computed != stored) {
      sayByteFault(input_, format("Checksum 0x%02x 0x%02x error.\n", computed, stored));
      return 1;
    }
    std::string name = format("%s.bin%02d.cmt", outputName_.c_str(), ++machineCodeCount_);
    OutputFile piece;
    if (!openPiece(piece, name)) return 1;
    say(input_.console, "Output: %s ", name.c_str());
    piece.put(CMT_MARK);
    piece.put(static_cast<std::uint8_t>(high));
    piece.put(static_cast<std::uint8_t>(low));
    piece.put(static_cast<std::uint8_t>(stored));
    std::uint32_t address = static_cast<std::uint32_t>(high) * 256 + static_cast<std::uint32_t>(low);
    const std::uint32_t first = address;

    for (;;) {
      last = next();
      if (last == EOF || last != CMT_MARK) {
        if (last != EOF) piece.put(static_cast<std::uint8_t>(last));
        sayByteFault(input_, "Detect unknown data.\n");
        return closePiece(piece) ? 0 : 1;
      }
      piece.put(CMT_MARK);
      int n = next();
      if (n == EOF) {
        last = EOF;
        sayByteFault(input_, "Detect unknown data.\n");
        return closePiece(piece) ? 0 : 1;
      }
      piece.put(static_cast<std::uint8_t>(n));
      for (int i = 0; i < n; ++i) {
        last = next();
        if (last == EOF) {
          sayByteFault(input_, "Detect unknown data.\n");
          return closePiece(piece) ? 0 : 1;
        }
        piece.put(static_cast<std::uint8_t>(last));
        ++address;
      }
      last = next();  // the block checksum, or the trailer's last byte
      if (last != EOF) piece.put(static_cast<std::uint8_t>(last));
      if (n == 0) {
        say(input_.console, "[$%04X-$%04X]\n", first, (address - 1) & 0xFFFF);
        return closePiece(piece) ? 0 : 1;
      }
      if (last == EOF) {
        sayByteFault(input_, "Detect unknown data.\n");
        return closePiece(piece) ? 0 : 1;
      }
    }
  }

  int copyBasic() {
    std::string name = format("%s.bas%02d.cmt", outputName_.c_str(), ++basicCount_);
    OutputFile piece;
    if (!openPiece(piece, name)) return 1;
    say(input_.console, "Output: %s [BASIC]\n", name.c_str());
    piece.put(BASIC_MARK);
    int zeros = 0;
    while (zeros < BASIC_END_ZEROS) {
      int byte = next();
      if (byte == EOF) break;
      piece.put(static_cast<std::uint8_t>(byte));
      zeros = byte == 0 ? zeros + 1 : 0;
    }
    return closePiece(piece) ? 0 : 1;
  }

  const LoadInput& input_;
  const std::string& outputName_;  // the pieces are named after it
  const std::vector<FileRead>& filesRead_;
  OutputRegister& outputs_;
  std::vector<std::uint8_t> tape_;
  std::size_t position_ = 0;
  int machineCodeCount_ = 0;
  int basicCount_ = 0;
};
}  // namespace

bool loadCmt(const LoadInput& input, MemoryImage& image) {
  std::rewind(input.file);
  for (;;) {
    if (!loadProgram(input, image)) return false;
    if (!coversAutoLoader(image)) return true;
    // An auto loader only starts the main program, which follows it on the tape.
    say(input.console, "Detect Auto Loader.\n");
    image.release();
  }
}

bool splitCmtImage(const LoadInput& input, const std::string& outputName, const std::vector<FileRead>& filesRead,
                   OutputRegister& outputs) {
  return CassetteSplitter(input, outputName, filesRead, outputs).split() == 0;
}

bool writeCmt(const MemoryImage& image, OutputFile& out, Console& console) {
  std::uint32_t high = (image.start >> 8) & 0xFF;
  std::uint32_t low = image.start & 0xFF;
  out.put(CMT_MARK);
  out.put(static_cast<std::uint8_t>(high));
  out.put(static_cast<std::uint8_t>(low));
  out.put(headerChecksum(high, low));
  for (std::uint32_t i = 0; i < image.length;) {
    std::uint32_t n = std::min(image.length - i, BLOCK_SIZE);
    out.put(CMT_MARK);
    out.put(static_cast<std::uint8_t>(n));
    std::uint32_t sum = n;
    for (std::uint32_t k = 0; k < n; ++k, ++i) {
      out.put(image.data[i]);
      sum += image.data[i];
    }
    out.put(static_cast<std::uint8_t>((0x100 - (sum % 256)) % 256));
  }
  out.put(CMT_MARK);
  out.put(0x00);
  out.put(0x00);
  if (!outputFinished(out, console)) return false;
  say(console, "CMT format File Created.\n");
  return true;
}
