#pragma once
#include <cstdint>
#include <string>
struct Run;

enum ValueType : int {
  VALUE_DEFINED = 13,
  VALUE_UNDEFINED = 14,
};

// Evaluates an expression of the symbol file; 0 and the value with its type,
// or a status code.
int evaluateExpression(Run& run, const std::string& text, std::uint32_t& value, ValueType& type);
