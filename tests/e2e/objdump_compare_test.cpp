// Every Z80 encoding decoded by torvdis and by GNU objdump for Z80: the
// instruction lengths and the mnemonics with their operands must agree,
// apart from the deliberate differences listed below.
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

constexpr std::uint32_t ORIGIN = 0x4000;
// Each encoding sits at the start of its own slot: up to four bytes, then
// NOPs. An instruction that starts in the first four bytes ends within the
// next four, so both disassemblers are back in step at the next slot
// whatever either of them made of the encoding.
constexpr std::uint32_t SLOT = 8;

struct Line {
  std::uint32_t length = 0;
  std::string text;  // normalised
  std::string raw;   // as printed, for failure messages
};
using Lines = std::map<std::uint32_t, Line>;

std::vector<std::vector<std::uint8_t>> allEncodings() {
  std::vector<std::vector<std::uint8_t>> out;
  for (int b = 0; b < 256; ++b) {
    if (b != 0xCB && b != 0xDD && b != 0xED && b != 0xFD) {
      out.push_back({std::uint8_t(b), 0x34, 0x12});
    }
  }
  for (int b = 0; b < 256; ++b) out.push_back({0xCB, std::uint8_t(b)});
  for (std::uint8_t prefix : {0xDD, 0xFD}) {
    // Displacement 85H: above 7FH, so that its sign matters.
    for (int b = 0; b < 256; ++b) {
      if (b != 0xCB) out.push_back({prefix, std::uint8_t(b), 0x85, 0x12});
    }
    for (int b = 0; b < 256; ++b) out.push_back({prefix, 0xCB, 0x85, std::uint8_t(b)});
  }
  for (int b = 0; b < 256; ++b) out.push_back({0xED, std::uint8_t(b), 0x34, 0x12});
  return out;
}

// Numbers become decimal whichever way they were written (0FFH, 0xff, 255)
// and automatic labels become the address they name, so that only the
// instruction itself is compared.
std::string normaliseNumbers(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    bool tokenStart = i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]));
    std::size_t end = i;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])))) ++end;
    std::string token = text.substr(i, end - i);
    if (!tokenStart || token.empty()) {
      out += text[i++];
      continue;
    }
    auto allHex = [](const std::string& s) {
      return !s.empty() && s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    };
    std::string hex;
    if (token.size() > 2 && token.compare(0, 2, "0X") == 0 && allHex(token.substr(2))) {
      hex = token.substr(2);
    } else if (token.size() > 1 && std::isdigit(static_cast<unsigned char>(token[0])) &&
               token.back() == 'H' && allHex(token.substr(0, token.size() - 1))) {
      hex = token.substr(0, token.size() - 1);
    } else if (token.size() >= 7 &&
               (token.compare(0, 3, "LBL") == 0 || token.compare(0, 3, "MDL") == 0 ||
                token.compare(0, 3, "DAT") == 0) &&
               allHex(token.substr(3))) {
      hex = token.substr(3);
    }
    if (!hex.empty()) {
      out += std::to_string(std::stoul(hex, nullptr, 16));
    } else {
      out += token;
    }
    i = end;
  }
  return out;
}

// Upper case, one blank between mnemonic and operands, none elsewhere.
std::string normalise(const std::string& text) {
  std::string upper;
  for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string out;
  bool seenMnemonic = false;
  bool gap = false;
  for (char c : upper) {
    if (c == ' ' || c == '\t') {
      gap = seenMnemonic;
      continue;
    }
    if (gap && out.find(' ') == std::string::npos) out += ' ';
    gap = false;
    seenMnemonic = true;
    out += c;
  }
  return normaliseNumbers(out);
}

// Statement lines of the listing: "%04X: ", the code bytes in hexadecimal,
// a tab, the same bytes as characters between quotes, two tabs, the text.
Lines parseListing(const std::string& listing) {
  Lines lines;
  std::istringstream in(listing);
  std::string row;
  while (std::getline(in, row)) {
    if (row.size() < 7 || row[4] != ':' || row[5] != ' ' || row[6] == '\t') continue;
    if (row.substr(0, 4).find_first_not_of("0123456789ABCDEF") != std::string::npos) continue;
    std::uint32_t address = static_cast<std::uint32_t>(std::stoul(row.substr(0, 4), nullptr, 16));
    std::size_t hexEnd = row.find('\t', 6);
    if (hexEnd == std::string::npos) continue;
    std::uint32_t length = static_cast<std::uint32_t>((hexEnd - 6) / 2);
    std::size_t textStart = hexEnd + 1 + 1 + length + 1 + 1 + 1;  // \t"..."\t\t
    std::string text = textStart <= row.size() ? row.substr(textStart) : std::string();
    while (!text.empty() && text.back() == '\t') text.pop_back();
    lines[address] = {length, normalise(text), text};
  }
  return lines;
}

// objdump lines: "    4000:\tdd cb 85 06 \trlc (ix-123)".
Lines parseObjdump(const std::string& dump) {
  Lines lines;
  std::istringstream in(dump);
  std::string row;
  while (std::getline(in, row)) {
    std::size_t colon = row.find(":\t");
    if (colon == std::string::npos) continue;
    std::string address = row.substr(0, colon);
    address.erase(0, address.find_first_not_of(' '));
    if (address.empty() || address.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    std::size_t bytesEnd = row.find('\t', colon + 2);
    if (bytesEnd == std::string::npos) continue;
    std::istringstream bytes(row.substr(colon + 2, bytesEnd - colon - 2));
    std::string byte;
    std::uint32_t length = 0;
    while (bytes >> byte) ++length;
    std::string text = row.substr(bytesEnd + 1);
    lines[static_cast<std::uint32_t>(std::stoul(address, nullptr, 16))] = {length, normalise(text), text};
  }
  return lines;
}

// Where this disassembler deliberately writes an instruction differently,
// objdump's normalised text is rewritten to ours before the comparison.
struct Rewrite {
  const char* name;
  const char* reason;
  std::function<std::string(const std::vector<std::uint8_t>& bytes, const std::string& text)> apply;
};

const std::vector<Rewrite> REWRITES = {
    {"unsigned displacement",
     "index displacements print as unsigned decimals, 0 to 255: (IX+133) where objdump "
     "writes (IX-123)",
     [](const std::vector<std::uint8_t>&, const std::string& text) {
       std::string out = text;
       for (const char* reg : {"(IX-", "(IY-"}) {
         std::size_t at = out.find(reg);
         if (at == std::string::npos) continue;
         std::size_t close = out.find(')', at);
         int value = std::stoi(out.substr(at + 4, close - at - 4));
         out.replace(at + 3, close - at - 3, "+" + std::to_string(256 - value));
       }
       return out;
     }},
    {"SLL spelling",
     "the undocumented shift CB 30-37 is spelled SLL, objdump spells it SLI",
     [](const std::vector<std::uint8_t>&, const std::string& text) {
       return text.compare(0, 4, "SLI ") == 0 ? "SLL " + text.substr(4) : text;
     }},
};

// A line this disassembler writes on purpose where objdump has another.
struct OwnLine {
  const char* name;
  const char* reason;
  std::function<bool(const std::vector<std::uint8_t>& bytes, const Line& ours)> applies;
};

// The second bytes that have a row behind each prefix (CB is the indexed
// bit group, which has its own decoding).
bool hasRow(std::uint8_t prefix, std::uint8_t second) {
  static const std::string INDEX_ROWS =
      "09 19 21 22 23 24 25 26 29 2A 2B 2C 2D 2E 34 35 36 39 44 45 46 4C 4D 4E 54 55 56 5C 5D "
      "5E 60 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74 75 77 7C 7D 7E 84 85 86 8C 8D 8E "
      "94 95 96 9C 9D 9E A4 A5 A6 AC AD AE B4 B5 B6 BC BD BE CB E1 E3 E5 E9 F9";
  static const std::string ED_ROWS =
      "40 41 42 43 44 45 46 47 48 49 4A 4B 4D 4F 50 51 52 53 56 57 58 59 5A 5B 5E 5F 60 61 62 "
      "63 67 68 69 6A 6B 6F 70 71 72 73 78 79 7A 7B A0 A1 A2 A3 A8 A9 AA AB B0 B1 B2 B3 B8 B9 "
      "BA BB";
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", second);
  const std::string& rows = prefix == 0xED ? ED_ROWS : INDEX_ROWS;
  return rows.find(hex) != std::string::npos && rows.find(hex) % 3 == 0;
}

const std::vector<OwnLine> OWN_LINES = {
    {"index prefix without a row",
     "a DD or FD prefix whose second byte has no row (the index forms of instructions without "
     "H, L or (HL), unused codes) is a one-byte line without text; the next line starts at the "
     "second byte, which the processor runs as an instruction of its own. objdump writes such "
     "pairs as DEFB or decodes them",
     [](const std::vector<std::uint8_t>& bytes, const Line& ours) {
       return bytes.size() >= 2 && (bytes[0] == 0xDD || bytes[0] == 0xFD) && !hasRow(bytes[0], bytes[1]) &&
              ours.length == 1 && ours.text.empty();
     }},
    {"ED pair without a row",
     "an ED prefix whose second byte has no row (the repeated codes of NEG, RETN and IM, ED 77, "
     "ED 7F, unused codes) is one two-byte line without a statement, as the processor runs it; "
     "objdump writes such pairs as DEFB or decodes the repeated codes",
     [](const std::vector<std::uint8_t>& bytes, const Line& ours) {
       return bytes.size() >= 2 && bytes[0] == 0xED && !hasRow(bytes[0], bytes[1]) && ours.length == 2 &&
              ours.text.empty();
     }},
};

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

TEST(ObjdumpCompare, EveryEncodingAgreesExceptForTheListedDifferences) {
  std::vector<std::vector<std::uint8_t>> encodings = allEncodings();
  std::string image;
  for (const auto& encoding : encodings) {
    std::string slot(SLOT, '\0');
    for (std::size_t i = 0; i < encoding.size(); ++i) slot[i] = static_cast<char>(encoding[i]);
    image += slot;
  }
  ScratchDir dir;
  dir.write("enc.bin", image);

  RunResult ours = runTorvdis(dir.path(), {"enc.bin", "/adr", "4000H", "0"});
  ASSERT_EQ(ours.status, 0) << ours.output;
  ASSERT_TRUE(dir.exists("enc.lst")) << ours.output;
  RunResult theirs =
      runShell(dir.path(), "z80-unknown-coff-objdump -D -b binary -m z80 --adjust-vma=0x4000 enc.bin");
  ASSERT_EQ(theirs.status, 0) << theirs.output;

  Lines ourLines = parseListing(dir.read("enc.lst"));
  Lines theirLines = parseObjdump(theirs.output);
  ASSERT_GE(ourLines.size(), encodings.size());
  ASSERT_GE(theirLines.size(), encodings.size());

  std::map<std::string, int> used;
  for (std::size_t n = 0; n < encodings.size(); ++n) {
    const std::vector<std::uint8_t>& encoding = encodings[n];
    std::uint32_t slotStart = ORIGIN + static_cast<std::uint32_t>(n * SLOT);
    bool ownLineSeen = false;
    for (std::uint32_t address = slotStart; address < slotStart + SLOT; ++address) {
      auto our = ourLines.find(address);
      auto their = theirLines.find(address);
      bool atStart = address == slotStart;
      SCOPED_TRACE(hexOf(encoding) + "at " + std::to_string(address - slotStart));
      if (our == ourLines.end() && their == theirLines.end()) {
        EXPECT_FALSE(atStart) << "the encoding was not decoded";
        continue;
      }
      if (our == ourLines.end() || their == theirLines.end()) {
        // Only after one of our own lines may the two disagree on where
        // lines begin, until both meet again.
        EXPECT_TRUE(ownLineSeen && !atStart)
            << "line only in " << (our == ourLines.end() ? "objdump: " + their->second.raw
                                                        : "torvdis: " + our->second.raw);
        continue;
      }
      std::vector<std::uint8_t> bytes;
      for (std::uint32_t i = address - ORIGIN; i < address - ORIGIN + 4 && i < image.size(); ++i) {
        bytes.push_back(static_cast<std::uint8_t>(image[i]));
      }
      std::string expected = their->second.text;
      for (const Rewrite& rewrite : REWRITES) {
        std::string rewritten = rewrite.apply(bytes, expected);
        if (rewritten != expected) ++used[rewrite.name];
        expected = rewritten;
      }
      if (our->second.length == their->second.length && our->second.text == expected) continue;
      bool own = false;
      for (const OwnLine& exception : OWN_LINES) {
        if (exception.applies(bytes, our->second)) {
          ++used[exception.name];
          own = true;
        }
      }
      if (own) {
        ownLineSeen = true;
        continue;
      }
      ADD_FAILURE() << "torvdis " << our->second.length << " bytes \"" << our->second.raw
                    << "\", objdump " << their->second.length << " bytes \"" << their->second.raw
                    << "\" (normalised \"" << our->second.text << "\" against \"" << expected << "\")";
    }
  }

  // Every listed difference must still be a real one.
  for (const Rewrite& rewrite : REWRITES) EXPECT_GT(used[rewrite.name], 0) << rewrite.name;
  for (const OwnLine& exception : OWN_LINES) EXPECT_GT(used[exception.name], 0) << exception.name;
}

}  // namespace
