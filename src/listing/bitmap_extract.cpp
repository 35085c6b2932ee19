#include "listing/bitmap_extract.h"

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "common/file_identity.h"
#include "common/text_format.h"
#include "image/bitmap.h"
#include "labels/label_table.h"

namespace {
// Areas above this many bytes stay binary DB lines.
constexpr std::uint32_t BITMAP_BUFFER_SIZE = 1536;

struct Geometry {
  std::uint64_t width;
  std::uint64_t height;
  std::uint64_t imageSize;
};

// One band of all the bytes, or bands of `columns` bytes each.
Geometry geometryOf(std::uint32_t count, std::uint32_t columns) {
  Geometry g{};
  g.width = columns <= 1 ? count : columns;
  std::uint64_t bands = columns <= 1 ? 1 : (std::uint64_t{count} + columns - 1) / columns;
  g.height = 8 * bands;
  // The buffer follows the geometry: a narrow element size can need more than
  // BITMAP_BUFFER_SIZE bytes of rows, and the picture is still written whole.
  g.imageSize = bitmapRowSize(g.width) * g.height;
  return g;
}

// A bitmap states its width as a signed 32-bit number: an element size
// beyond that makes a picture no bitmap can hold.
bool fitsBitmapFile(const Geometry& g) {
  constexpr std::uint64_t MOST_COLUMNS = std::numeric_limits<std::int32_t>::max();
  return g.width <= MOST_COLUMNS;
}
struct Piece {
  const void* bytes;
  std::size_t size;
};

// Writes one extracted file whole; false (reported) when it was not.
// `role` is what the file is to the run, for a refusal that names both files.
bool writeExtractedFile(const FinalPassInput& input, const std::string& name, const char* role,
                        std::initializer_list<Piece> pieces) {
  OutputFile file;
  file.guardAgainst(input.filesRead);
  // The input or a file of the symbol file may have the same name: no file
  // the run read is ever overwritten; nor is another output of the run.
  const bool read = fileReadAt(name, input.filesRead) != nullptr;
  const OutputClaim* other = read ? nullptr : input.outputs.claim(name, role);
  if (read || other || !file.open(name)) {
    say(input.console, "Bitmap File [%s] not crated.\n", name.c_str());
    if (other) sayDetail(input.console, name + ": " + role + " would be " + other->role + " " + other->name);
    input.outputs.noteFailure();
    return false;
  }
  for (const Piece& piece : pieces) file.write(piece.bytes, piece.size);
  if (!file.close()) {
    say(input.console, "Bitmap File [%s] not crated.\n", name.c_str());
    input.outputs.noteFailure();
    return false;
  }
  return true;
}
}  // namespace

bool writeBitmapArea(const FinalPassInput& input, LineRecord& line, std::uint32_t offset, std::uint32_t count,
                     std::uint32_t columns) {
  const MemoryImage& image = input.image;
  if (count > BITMAP_BUFFER_SIZE) return false;
  // Nothing to draw, or bytes the image does not hold: leave them to the caller.
  if (count == 0 || offset > image.length || count > image.length - offset) return false;

  line.clear();
  line.address = image.start + offset;
  std::string name;
  std::string bytesName;
  if (const Label* label = useLabelAt(input.labels, line.address)) {
    line.label = label->name;
    name = format("%s.bmp", line.label.c_str());
    bytesName = format("%s.bin", line.label.c_str());
  } else {
    name = format("Img%04X.bmp", line.address);
    bytesName = format("Img%04X.bin", line.address);
  }
  // Source includes a file of exactly the area's bytes, quoted as the
  // assemblers take it; the picture is for viewing.
  const bool source = input.options.source;
  line.mnemonic = "INCBIN";
  line.operand1 = source ? format("\"%s\"", bytesName.c_str()) : format("(%s)", name.c_str());
  line.length = 0;

  Geometry g = geometryOf(count, columns);
  if (!fitsBitmapFile(g)) return false;
  BmpHeader header = bitmapHeader(static_cast<std::uint32_t>(g.width), static_cast<std::uint32_t>(g.height),
                                  static_cast<std::uint32_t>(g.imageSize));
  std::vector<std::uint8_t> pixels;
  try {
    pixels.assign(g.imageSize, 0xFF);
  } catch (const std::bad_alloc&) {
    // A picture wider than memory allows stays lines of binary digits.
    return false;
  }
  drawDisplayBytes(pixels, static_cast<std::uint32_t>(g.width), static_cast<std::uint32_t>(g.height),
                   image.data.data() + offset, count);

  if (!writeExtractedFile(input, name, "the picture", {{header.data(), header.size()}, {pixels.data(), pixels.size()}})) {
    return false;
  }
  return !source || writeExtractedFile(input, bytesName, "the included bytes", {{image.data.data() + offset, count}});
}
