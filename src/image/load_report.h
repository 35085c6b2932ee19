#pragma once
// How a loader reports a fault in its input: the message, and under it the
// indented line that names the file and, for a text file, the line. A line
// of the input is echoed on a line of its own, with bytes that are not text
// shown as \xNN, so that a file that is not of its format cannot write
// control bytes to the terminal.
#include <cstdint>
#include <string>

#include "image/load_input.h"

// The text of a line of the input as it is echoed.
std::string printableLine(const std::string& line);

// The number of the physical line (from 1) that holds the byte read last;
// the file's position is kept.
std::uint32_t lineNumberAt(std::FILE* file);

// A fault in the line read last: the line, the message (which ends in "\n"),
// then "  NAME line N"; when the line holds bytes that are not text, a
// further line says that the file is not of its kind.
void sayLineFault(const LoadInput& input, const std::string& line, const std::string& message);
// The same without an echoed line.
void sayLineFault(const LoadInput& input, const std::string& message);
// A fault in a binary file: the message, then "  NAME at byte N" with the
// position of the byte after the one read last.
void sayByteFault(const LoadInput& input, const std::string& message);
// A fault of the whole file (no line to name): the message, then
// "  NAME: why".
void sayFileFault(const LoadInput& input, const std::string& message, const std::string& why);
