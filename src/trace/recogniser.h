#pragma once
// An idiom the tracer recognises beyond direct flow: one class in a file of
// its own and one row in the list (recognisers.cpp), touching no other.
#include <cstddef>
#include <memory>
#include <span>

#include "trace/flow_walk.h"

namespace tracer {
// When a recogniser looks. The instruction stages look at every traced
// instruction once, in claim order, code found on the way included; a later
// stage looks at an instruction only when the earlier ones have looked at
// every instruction claimed so far. Sweeps look once at the whole image
// when no stage has anything left to look at; the code they find is looked
// at in turn.
enum class Stage : std::uint8_t {
  SEED,         // once, behind the sure entries
  INSTRUCTION,  // each traced instruction
  CONSTANT,     // each traced instruction, in a program with indirect jumps
  SWEEP,        // once, over unreached bytes
  FINISH,       // once, at the end, over everything found
};

class Recogniser {
 public:
  virtual ~Recogniser() = default;
  // The instruction stages: the traced instruction at the offset.
  virtual void examine(FlowWalk& walk, std::size_t offset) {
    (void)walk;
    (void)offset;
  }
  // The other stages.
  virtual void run(FlowWalk& walk) { (void)walk; }
};

struct RecogniserRow {
  const char* name;
  Stage stage;
  bool indirectOnly;  // only in a program whose code jumps through an address it holds
  std::unique_ptr<Recogniser> (*make)();
};

// Every recogniser, in the order of application.
std::span<const RecogniserRow> recognisers();

// The layer of the trace a recogniser belongs to (a TraceLayer bit).
std::uint8_t layerOf(const RecogniserRow& row);
}  // namespace tracer
