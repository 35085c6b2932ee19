/*
 * Converts between one-bit Windows BMP files and image bytes. loadBmp reads a fixed-size header,
 * picks one of two information-header layouts by its size field, checks the sizes against the
 * file, and then ORs a bit into the image for each dark pixel, using the Packing that pixelOrder
 * selects. writeBmp goes the other way: it takes a 192-wide template header, fills the pixels
 * white, and lets drawDisplayBytes clear the bits that display bytes set. bitmapRowSize gives the
 * padded row stride that both directions share.
 */
#include "image/bitmap.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "common/output_check.h"
#include "image/load_input.h"
#include "image/load_report.h"

namespace {
constexpr std::uint32_t CORE_HEADER_SIZE = 12;
constexpr std::uint32_t INFO_HEADER_SIZE = 40;
constexpr std::uint32_t FILE_HEADER_SIZE = 14;

// Least significant byte first: 3E 03 00 00 reads as 033EH, 830.
std::uint32_t readLittle(const std::uint8_t* bytes, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// Writes four bytes, low byte first, as the template's fields are stored.
void putLittle(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Where the fields of the two information-header forms stand.
struct HeaderForm {
  // The offsets count from the start of the file, that is 14 plus the field's place in the
  // information header.
  std::uint32_t headerSize;
  std::size_t widthAt;
  std::size_t heightAt;
  int sizeBytes;  // of width and height
  std::size_t bitsAt;
  std::size_t paletteAt;
};
// The 40-byte header has 4-byte width and height; the 12-byte core header has 2-byte ones, so its
// palette starts at 26 = 14 + 12.
constexpr HeaderForm HeaderForms[] = {
    {INFO_HEADER_SIZE, 18, 22, 4, 28, 54},
    {CORE_HEADER_SIZE, 18, 20, 2, 24, 26},
};

// How dark pixels become image bytes, by pixelOrder: a band of bandRows rows
// is ceil(width / columnsPerByte) bytes wide.
struct Packing {
  std::uint32_t bandRows;
  std::uint32_t columnsPerByte;
  // The mask of pixel (x, y) within the byte that holds it.
  std::uint8_t (*bit)(std::uint32_t x, std::uint32_t y);
};
// Rows one and two: eight rows per column byte, top row in bit 0 or in bit 7. Row three: four rows
// and two columns per byte, even columns in the low nibble; x 3, y 6 gives 0x10 << 2 = 0x40.
constexpr Packing Packings[] = {
    {8, 1, [](std::uint32_t, std::uint32_t y) { return static_cast<std::uint8_t>(1 << (y % 8)); }},
    {8, 1, [](std::uint32_t, std::uint32_t y) { return static_cast<std::uint8_t>(0x80 >> (y % 8)); }},
    {4, 2,
     [](std::uint32_t x, std::uint32_t y) {
       return static_cast<std::uint8_t>((x % 2 == 0 ? 0x01 : 0x10) << (y % 4));
     }},
};

// Sums the first three bytes of a palette entry, used only to see which of the two entries is
// darker.
std::uint32_t brightness(const std::uint8_t* entry) { return entry[0] + entry[1] + entry[2]; }

// Leaves the file position at the end; loadBmp seeks to the pixel data afterwards.
long fileLength(std::FILE* in) {
  if (std::fseek(in, 0, SEEK_END) != 0) return -1;
  return std::ftell(in);
}
}  // namespace

// Width 192 gives (192 + 31) / 32 * 4 = 24 bytes; width 1 gives 4.
std::uint64_t bitmapRowSize(std::uint64_t width) { return (width + 31) / 32 * 4; }

BmpHeader bitmapHeader(std::uint32_t width, std::uint32_t height, std::uint32_t imageSize) {
  BmpHeader header = BMP_HEADER_192X32;
  // The file size is the pixel data plus the 62-byte header: 1536 + 62 = 1598 for 192 x 64.
  putLittle(&header[2], imageSize + static_cast<std::uint32_t>(BMP_HEADER_SIZE));
  putLittle(&header[18], width);
  putLittle(&header[22], height);
  putLittle(&header[34], imageSize);
  return header;
}

void drawDisplayBytes(std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t height,
                      const std::uint8_t* bytes, std::size_t count) {
  // Returns early because the column and band below are found by dividing by width.
  if (width == 0) return;
  std::uint64_t rowSize = bitmapRowSize(width);
  for (std::size_t i = 0; i < count; ++i) {
    // Byte i is column i % width of band i / width, and its bit k is row 8 * band + k. With width
    // 192, i 200 and bit 3, that is x 8 and y 11, stored byte 1 of row height - 12, mask 0x80.
    std::uint32_t x = static_cast<std::uint32_t>(i % width);
    std::uint64_t band = i / width;
    for (std::uint32_t k = 0; k < 8; ++k) {
      if (!(bytes[i] >> k & 1)) continue;
      std::uint64_t y = 8 * band + k;
      if (y >= height) continue;
      std::uint64_t at = (height - 1 - y) * rowSize + x / 8;
      // Clearing a bit selects palette entry 0, black in the templates, against the white fill.
      pixels[at] = static_cast<std::uint8_t>(pixels[at] & ~(0x80 >> (x % 8)));
    }
  }
}

bool loadBmp(const LoadInput& input, MemoryImage& image) {
  image.start = input.address(0);
  if (input.addresses.size() >= 2) image.exec = input.address(1);

  std::FILE* in = input.file;
  std::rewind(in);
  std::uint8_t header[BMP_HEADER_SIZE];
  // Fewer than 62 bytes, or no BM signature, is reported as not being a bitmap at all.
  if (std::fread(header, 1, sizeof header, in) != sizeof header || header[0] != 'B' || header[1] != 'M') {
    sayFileFault(input, "Illigal bitmap data file.\n", "not a display bitmap: a bitmap file begins with BM");
    return false;
  }
  std::uint32_t fileSize = readLittle(&header[2], 4);
  std::uint32_t dataOffset = readLittle(&header[10], 4);
  std::uint32_t headerSize = readLittle(&header[14], 4);
  const HeaderForm* form = nullptr;
  // Any header size other than the two forms leaves form null and is rejected below.
  for (const HeaderForm& f : HeaderForms) {
    if (f.headerSize == headerSize) form = &f;
  }
  if (!form || dataOffset < headerSize || dataOffset >= fileSize) {
    sayByteFault(input, "Illigal bitmap data file.\n");
    return false;
  }
  std::uint32_t width = readLittle(&header[form->widthAt], form->sizeBytes);
  std::uint32_t height = readLittle(&header[form->heightAt], form->sizeBytes);
  std::uint32_t bits = readLittle(&header[form->bitsAt], 2);
  // The core form's two 3-byte palette entries fill the 6 bytes between the headers and the pixels
  // (data offset 14 + 12 + 6 = 32); otherwise entries take 4 bytes.
  std::size_t entrySize = dataOffset - headerSize - FILE_HEADER_SIZE == 6 ? 3 : 4;
  const std::uint8_t* entry0 = &header[form->paletteAt];
  const std::uint8_t* entry1 = entry0 + entrySize;
  say(input.console, "Pixel Size = %d x %d\nColor = %d\n", static_cast<int>(width), static_cast<int>(height),
      static_cast<int>(bits));
  if (bits != 1) {
    sayFileFault(input, "Illigal bitmap data file.\n", format("%u bits per pixel: a display bitmap has 1", bits));
    return false;
  }

  // Heights that end inside a band (and odd widths under /p8) still get
  // their whole last band, so that no pixel is dropped.
  const Packing& packing = Packings[std::min<std::size_t>(input.pixelOrder, std::size(Packings) - 1)];
  // Height 30 in bands of 8 gives 4 bands; width 192 at one column per byte gives 192 bytes each,
  // so capacity is 768.
  std::uint64_t bands = (static_cast<std::uint64_t>(height) + packing.bandRows - 1) / packing.bandRows;
  std::uint64_t bandBytes = (static_cast<std::uint64_t>(width) + packing.columnsPerByte - 1) / packing.columnsPerByte;
  std::uint64_t capacity = bands * bandBytes;
  if (capacity > ADDRESS_SPACE - image.start) {
    sayByteFault(input, format("Buffer over flow.(%llu)\n", static_cast<unsigned long long>(image.start + capacity)));
    return false;
  }

  // The size field is checked against the file before anything is allocated
  // for it, and the stored rows must all lie inside what is read.
  std::uint64_t dataSize = fileSize - dataOffset;
  std::uint64_t rowSize = bitmapRowSize(width);
  long actual = fileLength(in);
  // The file must be at least as long as its own size field, and the data must hold height stored
  // rows.
  if (actual < 0 || static_cast<std::uint64_t>(actual) < fileSize || dataSize < rowSize * height ||
      std::fseek(in, static_cast<long>(dataOffset), SEEK_SET) != 0) {
    sayByteFault(input, "Illigal bitmap data file.\n");
    return false;
  }
  std::vector<std::uint8_t> rows;
  try {
    rows.resize(dataSize);
  } catch (const std::bad_alloc&) {
    sayByteFault(input, "Read Buffer Not Allocated.\n");
    return false;
  }
  if (std::fread(rows.data(), 1, rows.size(), in) != rows.size()) {
    sayByteFault(input, "Illigal bitmap data file.\n");
    return false;
  }
  try {
    image.allocate(static_cast<std::uint32_t>(capacity));
  } catch (const std::bad_alloc&) {
    sayByteFault(input, "Output Buffer Not Allocated.\n");
    return false;
  }

  // Index 0 counts as dark when its palette entry is less bright; with equal brightness, index 1
  // is taken as dark.
  bool indexZeroDark = brightness(entry0) < brightness(entry1);
  if (capacity != 0) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (std::uint32_t y = 0; y < height; ++y) {
        // Stored rows run bottom first, so picture row y is stored row height - 1 - y.
        std::uint8_t stored = rows[(height - 1 - y) * rowSize + x / 8];
        bool indexOne = stored & (0x80 >> (x % 8));
        if (indexOne == indexZeroDark) continue;
        // Band number times band width, plus the pixel's column within the band.
        std::uint64_t at = (y / packing.bandRows) * bandBytes + x / packing.columnsPerByte;
        image.data[at] = static_cast<std::uint8_t>(image.data[at] | packing.bit(x, y));
      }
    }
  }
  // The length is the whole capacity, including bytes that no dark pixel reached.
  image.length = image.capacity;
  image.end = image.start + image.length - 1;
  return true;
}

bool writeBmp(const MemoryImage& image, OutputFile& out, Console& console, std::uint32_t address, bool mono) {
  // An address below the image is raised to its start.
  if (address < image.start) address = image.start;
  std::uint32_t displayOffset = address - image.start;

  // 768 bytes is one full 192 x 32 picture (192 * 32 / 8); anything longer is drawn 64 rows high.
  bool tall = image.length > 768;
  BmpHeader header = tall ? BMP_HEADER_192X64 : BMP_HEADER_192X32;
  std::uint32_t height = tall ? 64 : 32;
  std::uint32_t pixelSize = height * DISPLAY_WIDTH / 8;
  // /mono replaces palette entry 1, the white background, with the display's light colour.
  if (mono) std::copy(DISPLAY_PALETTE_ENTRY.begin(), DISPLAY_PALETTE_ENTRY.end(), &header[PALETTE_ENTRY_1_OFFSET]);

  // All bits set select palette entry 1, so undrawn pixels are background.
  std::vector<std::uint8_t> pixels(pixelSize, 0xFF);
  // An address past the image still writes a blank picture.
  if (displayOffset < image.length) {
    // The picture holds height / 8 bands of 192 bytes, which equals pixelSize, so at most that
    // many bytes are drawn.
    std::size_t count = std::min(pixelSize, image.length - displayOffset);
    drawDisplayBytes(pixels, DISPLAY_WIDTH, height, image.data.data() + displayOffset, count);
  }
  out.write(header.data(), header.size());
  out.write(pixels.data(), pixels.size());
  // The dimensions and success message are printed only after outputFinished accepts the output.
  if (!outputFinished(out, console)) return false;
  say(console, "Pixel Size = 192 x %s\nBmp%sFile Created.\n", tall ? "64" : "32", mono ? "(mono) " : " ");
  return true;
}
