#pragma once
// Number and keyword helpers that the command line, the symbol file and the
// text formats share.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Converts one number token (decimal, $ & &H 0x and H-suffix hexadecimal, &B
// binary, quoted characters). 0 and the value, or 3, 6 or 13 and nothing stored.
int parseNumber(std::string_view token, std::uint32_t& value);

// Upper-case copy (a..z only); returns the number of characters.
std::size_t copyUpper(std::string& destination, const std::string& source);

// The value of one hexadecimal digit, or -1.
int hexDigitValue(char c);
