#pragma once
// Where a run reports: progress lines, failures and the detail line under a
// failure. Every room reports through one, so none needs the whole run.
#include <cstdarg>
#include <iostream>
#include <string>

class Console {
 public:
  explicit Console(std::ostream& out = std::cout) : out_(&out) {}

  std::ostream& stream() const { return *out_; }

 private:
  std::ostream* out_;
};

// Prints a message formatted like printf.
void say(Console& console, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The same with the arguments already gathered.
void sayArguments(Console& console, const char* fmt, std::va_list args);
// Prints a text as it stands (no format interpretation).
void sayText(Console& console, const std::string& text);
// The indented line under a failure message that says which file or
// argument it concerns and why.
void sayDetail(Console& console, const std::string& text);
// The same for a file: its name and the system's reason for `error` (an errno).
void sayFileDetail(Console& console, const std::string& name, int error);
