#pragma once
// Names that assembler source cannot carry as they stand: the reserved
// words of the Z80 assembler language (mnemonics, registers, conditions,
// directives, operators), which pasmo, z80asm and sdasz80 refuse or misread
// as labels, and names holding '@'. The symbol file may use them (the
// listing shows them as written); source writes them under a safe spelling.
#include <string>
#include <string_view>

#include "labels/label_table.h"

// Whether the name is a reserved word (in any letter case) or holds '@'.
bool misreadByAssemblers(std::string_view name);
// The spelling for source: each '@' becomes '_', and a reserved word gets
// '_' appended (NZ_, ld_).
std::string safeSpelling(std::string_view name);
// Renames every label that assemblers would misread to its safe spelling,
// made unique against the other names, and puts the name it had in front
// of its comment ("NZ: system call"). Returns how many were renamed.
std::size_t respellForSource(LabelTable& labels);
