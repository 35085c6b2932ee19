#pragma once
// The one printf-style formatter: every fixed text of the program goes through
// here with its format string written out, so it reads like the documented one.
#include <cstdint>
#include <string>

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Cuts a text to at most n characters (the fixed field widths of the records).
std::string cutText(std::string text, std::size_t n);

// An address as generated text: "%04XH" below A000H, "%05XH" from A000H up,
// so that it always begins with a digit.
std::string hexAddress(std::uint32_t address);
