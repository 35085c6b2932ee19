#pragma once
// A file for the line readers that fails after given bytes and counts the
// times it is set to another position.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

struct FaultyText {
  std::string content;
  std::size_t position = 0;
  std::size_t failAt = std::string::npos;  // the read that would pass it fails
  int seeks = 0;
};

inline std::FILE* openFaulty(FaultyText& text) {
  cookie_io_functions_t functions{};
  functions.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
    auto* t = static_cast<FaultyText*>(cookie);
    if (t->position >= t->failAt) {
      errno = EIO;
      return -1;
    }
    std::size_t end = std::min({t->content.size(), t->failAt, t->position + size});
    std::size_t n = end - t->position;
    t->content.copy(buffer, n, t->position);
    t->position = end;
    return static_cast<ssize_t>(n);
  };
  functions.seek = [](void* cookie, off64_t* offset, int whence) -> int {
    auto* t = static_cast<FaultyText*>(cookie);
    ++t->seeks;
    if (whence == SEEK_SET) t->position = static_cast<std::size_t>(*offset);
    if (whence == SEEK_CUR) t->position = static_cast<std::size_t>(static_cast<off64_t>(t->position) + *offset);
    *offset = static_cast<off64_t>(t->position);
    return 0;
  };
  return fopencookie(&text, "rb", functions);
}
