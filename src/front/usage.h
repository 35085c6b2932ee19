#pragma once
#include <string>

// What `torvdis --help` prints: synopsis, every option of the option table,
// input formats, output names, the symbol file and the exit status.
std::string usageText();
