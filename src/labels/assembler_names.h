#pragma once
// Names that assembler source cannot carry as they stand: the reserved
// words of the Z80 assembler language (mnemonics, registers, conditions,
// directives, operators), which pasmo, z80asm and sdasz80 refuse or misread
// as labels, names that z80asm splits after a condition, and names
// holding '@'. The symbol file may use them (the
// listing shows them as written); source writes them under a safe spelling.
#include <string>
#include <string_view>

#include "labels/label_table.h"

// Whether the name is a reserved word (in any letter case), begins with a
// condition and '_' (C_LOOP, which z80asm reads as C,_LOOP) or holds '@'.
bool misreadByAssemblers(std::string_view name);
// The spelling for source: each '@' becomes '_', and a name that is still
// misread gets a leading '_' (_NZ, _ld, _C_LOOP).
std::string safeSpelling(std::string_view name);
// Renames every label that assemblers would misread to its safe spelling,
// made unique against the other names, and puts the name it had in front
// of its comment ("NZ: system call"). Returns how many were renamed.
std::size_t respellForSource(LabelTable& labels);
