#include <array>
#include <memory>
#include <vector>

#include "trace/flow_trace.h"
#include "trace/flow_walk.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
struct Active {
  const RecogniserRow* row;
  std::unique_ptr<Recogniser> recogniser;
  bool done = false;
};

bool applies(const Active& active, const FlowWalk& walk) { return !active.row->indirectOnly || walk.indirect(); }

// Follows the program from its entries, then lets every recogniser look in
// its stage until none finds anything more.
FlowTrace run(FlowWalk& walk, const std::vector<std::uint32_t>& entries, const std::vector<FoundEntry>& named,
              std::uint8_t layers) {
  FlowTrace& result = walk.result();
  std::vector<bool> entered(walk.size(), false);
  for (std::uint32_t entry : entries) {
    if (!walk.holds(entry) || entered[entry - walk.start()]) continue;
    entered[entry - walk.start()] = true;
    ++result.entryPoints;
    walk.follow(entry - walk.start(), false);
  }
  // An entry the image names is reported even where another entry already
  // leads: the label there tells the user where the machine enters.
  for (const FoundEntry& entry : named) {
    if (!walk.holds(entry.address)) continue;
    walk.noteEntry(entry);
    if (entered[entry.address - walk.start()]) continue;
    entered[entry.address - walk.start()] = true;
    ++result.entryPoints;
    walk.follow(entry.address - walk.start(), false);
  }
  constexpr std::size_t STAGES = static_cast<std::size_t>(Stage::FINISH) + 1;
  std::array<std::vector<Active>, STAGES> stages;
  for (const RecogniserRow& row : recognisers()) {
    if ((layerOf(row) & layers) == 0) continue;
    stages[static_cast<std::size_t>(row.stage)].push_back(Active{&row, row.make()});
  }
  for (Active& active : stages[static_cast<std::size_t>(Stage::SEED)]) active.recogniser->run(walk);
  // Every instruction claimed so far, and each one a later step adds, is
  // noted once for the references it makes and the way it transfers
  // control, then looked at once by each instruction stage in turn.
  const std::vector<std::uint32_t>& claimed = walk.claimed();
  std::size_t noted = 0;
  std::array<std::size_t, STAGES> looked{};
  // Whether a stage has a row that looks in every program.
  std::array<bool, STAGES> open{};
  for (std::size_t s = 0; s < STAGES; ++s) {
    for (const Active& active : stages[s]) open[s] = open[s] || !active.row->indirectOnly;
  }
  constexpr Stage INSTRUCTION_STAGES[] = {Stage::INSTRUCTION, Stage::CONSTANT};
  for (;;) {
    for (; noted < claimed.size(); ++noted) {
      const Step& in = walk.decodeAt(claimed[noted]);
      if (in.hasReference() && walk.holds(in.referenceAddress)) {
        walk.mark(in.referenceAddress - walk.start(), MARK_REFERENCED);
        if (in.referenceInMnemonic()) walk.mark(in.referenceAddress - walk.start(), MARK_READ);
      }
      if (in.kind == FLOW_INDIRECT_JUMP) walk.noteIndirect();
    }
    bool lookedAgain = false;
    for (Stage stage : INSTRUCTION_STAGES) {
      const auto s = static_cast<std::size_t>(stage);
      if (looked[s] >= claimed.size()) continue;
      if (!open[s] && !walk.indirect()) continue;
      const std::size_t at = claimed[looked[s]++];
      for (Active& active : stages[s]) {
        if (applies(active, walk)) active.recogniser->examine(walk, at);
      }
      lookedAgain = true;
      break;
    }
    if (lookedAgain) continue;
    for (Active& active : stages[static_cast<std::size_t>(Stage::SWEEP)]) {
      if (active.done || !applies(active, walk)) continue;
      active.done = true;
      active.recogniser->run(walk);
      lookedAgain = true;
      break;
    }
    if (!lookedAgain) break;
  }
  for (Active& active : stages[static_cast<std::size_t>(Stage::FINISH)]) active.recogniser->run(walk);
  return walk.finish();
}
}  // namespace
}  // namespace tracer

std::vector<bool> FlowTrace::codeMask() const {
  std::vector<bool> mask(roles.size());
  for (std::size_t i = 0; i < roles.size(); ++i) mask[i] = roles[i] != ROLE_DATA;
  return mask;
}

FlowTrace traceFlow(const std::vector<std::uint8_t>& bytes, std::uint32_t start,
                    const std::vector<std::uint32_t>& entries, const std::vector<bool>& declaredData,
                    const std::vector<FoundEntry>& named, std::uint8_t layers, const FlowNotes* notes) {
  tracer::FlowWalk walk(bytes, start, declaredData);
  walk.takeNotes(notes);
  return tracer::run(walk, entries, named, layers);
}
