#pragma once
// The comment under a label line that says who refers to the label.
#include <string>
#include <span>

#include "labels/cross_reference.h"

// One comment, wrapped into lines of at most 79 characters, each ending in
// a line end: "; referenced by: 0103H:C 0110H:J ..." or "; not referenced".
std::string referenceComment(std::span<const LabelReference> references);
// The same appended to `out`.
void appendReferenceComment(std::string& out, std::span<const LabelReference> references);
