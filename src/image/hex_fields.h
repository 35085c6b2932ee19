#pragma once
// Hexadecimal fields of the text formats. A field is read from its leading
// hexadecimal digits (either case); a field that does not begin with one is
// unreadable, whatever follows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/numbers.h"

// Reads the field of at most `width` characters at `position` (characters past
// the end of the text are absent). False when it has no leading digit.
bool readHexField(const std::string& text, std::size_t position, std::size_t width, std::uint32_t& value);

// Reads all the hexadecimal digits at `position`; values beyond 32 bits stay
// at FFFFFFFFH. False when there is no leading digit.
bool readHexNumber(const std::string& text, std::size_t position, std::uint32_t& value);
