#pragma once
// The machine's characters in UTF-8. The machine prints the JIS X 0201
// set: ASCII with a yen sign at 5CH and an overline at 7EH, and half-width
// katakana and signs from A1H to DFH (U+FF61 to U+FF9F). Every other byte
// prints nothing the machine would call a character and shows as a blank.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The UTF-8 text of one byte as the machine shows it; " " for a byte it
// does not print (00H-1FH, 7FH-A0H, E0H-FFH).
std::string_view machineCharacter(std::uint8_t byte);

// Appends the machine's characters of `count` bytes.
void appendMachineCharacters(std::string& out, const std::uint8_t* bytes, std::size_t count);
