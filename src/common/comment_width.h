#pragma once

#include <cstddef>

// Comments are kept to this many characters wherever they are read or made
// (symbol file, label table, respelled names, listing, reference lines), so
// that a comment read back from a written symbol file is the one written.
constexpr std::size_t COMMENT_WIDTH = 79;
