/*
 * Formats printf-style messages and writes them, or plain texts, to the console's stream. The
 * detail under a failure is an indented line of a name and a reason, which is an errno or one of
 * the program's own negative reasons.
 */
#include "common/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/file_identity.h"

void say(Console& console, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  sayArguments(console, fmt, args);
  va_end(args);
}

void sayArguments(Console& console, const char* fmt, std::va_list args) {
  va_list copy;
  // The first vsnprintf only measures and uses up args, so the copy feeds the second pass that
  // fills the buffer.
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, fmt, args);
  // An empty result or a format error (negative) writes nothing.
  if (needed > 0) {
    std::vector<char> text(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), fmt, copy);
    console.stream().write(text.data(), needed);
  }
  va_end(copy);
}

void sayText(Console& console, const std::string& text) {
  console.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
}

void sayDetail(Console& console, const std::string& text) { sayText(console, "  " + text + "\n"); }

void sayFileDetail(Console& console, const std::string& name, int error) {
  // The negative reasons have no strerror text, so readOpenFailureText words them.
  if (error == NOT_A_REGULAR_FILE || error == IS_A_FILE_READ) {
    sayDetail(console, name + ": " + readOpenFailureText(error));
    return;
  }
  sayDetail(console, name + ": " + (error != 0 ? std::strerror(error) : "write failed"));
}
