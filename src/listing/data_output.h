#pragma once
#include <cstdint>
#include <string>
struct Run;
// DB lines of up to four bytes over image offsets first..last (both included).
void writeByteLines(Run& run, std::uint32_t first, std::uint32_t last);
// The same, with a comment on the first line (an instruction written as bytes
// keeps its text there).
void writeByteLines(Run& run, std::uint32_t first, std::uint32_t last, const std::string& comment);
// Data statements for image offsets first..last, by the data areas they hold.
void writeDataRange(Run& run, std::uint32_t first, std::uint32_t last);
// The /db conversion: ORG and DB lines of the whole image; false after a
// reported failure.
[[nodiscard]] bool writeDbFormat(Run& run);
// Offset of the last loaded byte; no data range reaches beyond it.
std::uint32_t lastImageOffset(const Run& run);
