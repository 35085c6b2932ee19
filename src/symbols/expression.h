#pragma once
#include <cstdint>
#include <string>

#include "labels/label_table.h"

enum ValueType : int {
  VALUE_DEFINED = 13,
  VALUE_UNDEFINED = 14,
};

// Evaluates an expression of the symbol file over the labels defined so far;
// 0 and the value with its type, or a status code (printed by the reader).
// With `undefinedFails` a label that is not defined is an error (10) rather
// than a value of type VALUE_UNDEFINED.
int evaluateExpression(const LabelTable& labels, const std::string& text, std::uint32_t& value, ValueType& type,
                       bool undefinedFails = false);
