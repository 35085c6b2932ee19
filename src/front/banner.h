#pragma once
// The product and version texts of the banner and of every file header.
inline constexpr const char* PRODUCT_TEXT = "[TORV] Z80 DISASSEMBLER ";
inline constexpr const char* VERSION_TEXT = "Rev 0.15";
