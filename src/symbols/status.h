#pragma once
// Result codes of parsing, label and data-area operations, and their texts.
#include <string>

#include "common/status_code.h"

const char* messageText(int code);
