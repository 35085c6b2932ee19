#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Run;

// Fills the command-line fields from the arguments after the program name.
// False after a rejected command line (the message is printed).
bool parseArguments(Run& run, const std::vector<std::string>& arguments);

// The whole program: banner, arguments, disassembly driver; the exit status.
int runProgram(Run& run, const std::vector<std::string>& arguments);
