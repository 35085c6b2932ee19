#pragma once
// What a loader gets, for tests: an open file, /adr numbers and a console
// whose text the test reads, with the image to fill beside them.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "image/load_input.h"
#include "image/memory_image.h"

struct LoadFixture {
  std::ostringstream out;
  Console console{out};
  std::vector<std::uint32_t> addresses;
  std::uint32_t pixelOrder = 0;
  std::FILE* file = nullptr;
  MemoryImage image;

  // The file holds `content`, read from its start.
  explicit LoadFixture(const std::string& content, std::vector<std::uint32_t> adr = {})
      : addresses(std::move(adr)), file(std::tmpfile()) {
    std::fwrite(content.data(), 1, content.size(), file);
    std::rewind(file);
  }
  // The file is one the test opened (it is closed with the fixture).
  explicit LoadFixture(std::FILE* opened) : file(opened) {}
  LoadFixture(const LoadFixture&) = delete;
  LoadFixture& operator=(const LoadFixture&) = delete;
  ~LoadFixture() {
    if (file) std::fclose(file);
  }

  LoadInput input() { return LoadInput{file, addresses, console, pixelOrder}; }
  std::string consoleText() const { return out.str(); }
};
