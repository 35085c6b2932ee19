#pragma once
// The roles of a trace as one character a byte, so that a fixture's
// expectation reads like the bytes it lays out.
#include <string>

#include "trace/flow_trace.h"

// 's' start, 'i' inside, '.' data.
inline std::string roleText(const FlowTrace& trace) {
  std::string text;
  for (ByteRole role : trace.roles) text += role == ROLE_START ? 's' : role == ROLE_INSIDE ? 'i' : '.';
  return text;
}
