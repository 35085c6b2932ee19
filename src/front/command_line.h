#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Run;

// Converts one number token (decimal, $ & &H 0x and H-suffix hexadecimal, &B
// binary, quoted characters). 0 and the value, or 3, 6 or 13 and nothing stored.
int parseNumber(const std::string& token, std::uint32_t& value);

// Fills the command-line fields from the arguments after the program name.
// False after a rejected command line (the message is printed).
bool parseArguments(Run& run, const std::vector<std::string>& arguments);

// The whole program: banner, arguments, disassembly driver; the exit status.
int runProgram(Run& run, const std::vector<std::string>& arguments);
