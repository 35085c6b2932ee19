#include "front/run.h"

#include <cstdarg>
#include <cstring>
#include <vector>

void say(Run& run, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (needed > 0) {
    std::vector<char> text(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), fmt, copy);
    run.console->write(text.data(), needed);
  }
  va_end(copy);
}

void sayText(Run& run, const std::string& text) { run.console->write(text.data(), static_cast<std::streamsize>(text.size())); }

void sayDetail(Run& run, const std::string& text) { sayText(run, "  " + text + "\n"); }

void sayFileDetail(Run& run, const std::string& name, int error) {
  sayDetail(run, name + ": " + (error != 0 ? std::strerror(error) : "write failed"));
}
