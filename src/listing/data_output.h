#pragma once
#include <cstdint>
struct Run;
// DB lines of up to four bytes over image offsets first..last (both included).
void writeByteLines(Run& run, std::uint32_t first, std::uint32_t last);
// Data statements for image offsets first..last, by the data areas they hold.
void writeDataRange(Run& run, std::uint32_t first, std::uint32_t last);
// The /db conversion: ORG and DB lines of the whole image.
int writeDbFormat(Run& run);
