#pragma once
// Base64 (RFC 4648, with padding), for pictures carried inside a page as
// data: URIs.
#include <cstddef>
#include <cstdint>
#include <string>

void appendBase64(std::string& out, const std::uint8_t* bytes, std::size_t count);
