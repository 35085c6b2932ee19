#pragma once
// The product and version texts of the banner and of every file header.
inline constexpr const char* PRODUCT_TEXT = "[TORV] Z80 DISASSEMBLER ";
inline constexpr const char* VERSION_TEXT = "Rev 0.15";

#include <string>

// "[TORV] Z80 DISASSEMBLER Rev 0.15 - ", the lead of every file header.
inline std::string bannerLead() { return std::string(PRODUCT_TEXT) + VERSION_TEXT + " - "; }
