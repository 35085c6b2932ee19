#include "front/run.h"

#include <cstdarg>

void say(Run& run, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  sayArguments(run.console, fmt, args);
  va_end(args);
}

void sayText(Run& run, const std::string& text) { sayText(run.console, text); }

void sayDetail(Run& run, const std::string& text) { sayDetail(run.console, text); }

void sayFileDetail(Run& run, const std::string& name, int error) { sayFileDetail(run.console, name, error); }
