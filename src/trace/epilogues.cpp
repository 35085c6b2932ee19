// Epilogues behind an endless loop: a compiled routine that ends in a jump
// to itself still restores its stack and returns.
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// What restores the stack in an epilogue (INC SP, POP rr, POP IX, POP IY,
// LD SP,HL, LD SP,IX, LD SP,IY) and how many such instructions one holds at
// most.
constexpr std::uint8_t EPILOGUE_OPCODES[] = {0x33, 0xC1, 0xD1, 0xE1, 0xF1, 0xF9};
constexpr std::uint8_t EPILOGUE_INDEXED[] = {0xE1, 0xF9};
constexpr int EPILOGUE_LIMIT = 8;

class Epilogues : public Recogniser {
 public:
  void run(FlowWalk& walk) override { claimEpilogues(walk); }

 private:
  // An unreached epilogue behind a jump to itself (a compiled routine that
  // ends in an endless loop still restores its stack and returns): the
  // instructions that restore the stack and the RET are code.
  void claimEpilogues(FlowWalk& walk) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    const std::size_t known = walk.claimed().size();
    for (std::size_t i = 0; i < known; ++i) {
      const std::size_t offset = walk.claimed()[i];
      if (bytes[offset] != JR_OPCODE && bytes[offset] != JP_OPCODE) continue;
      const Step& loop = walk.decodeAt(offset);
      if (!loop.hasTarget() || loop.target != walk.start() + offset) continue;
      std::size_t at = offset + loop.length;
      std::vector<std::pair<std::size_t, Step>> run;
      for (int n = 0; n <= EPILOGUE_LIMIT && at < walk.size(); ++n) {
        const Step& in = walk.decodeAt(at);
        if (!walk.fits(at, in)) break;
        const std::uint8_t op = bytes[at];
        const bool indexed = op == INDEX_PREFIXES[0] || op == INDEX_PREFIXES[1];
        const bool restores =
            indexed
                ? in.length == 2 && std::find(std::begin(EPILOGUE_INDEXED), std::end(EPILOGUE_INDEXED),
                                              bytes[at + 1]) != std::end(EPILOGUE_INDEXED)
                : std::find(std::begin(EPILOGUE_OPCODES), std::end(EPILOGUE_OPCODES), op) != std::end(EPILOGUE_OPCODES);
        if (op != RET_OPCODE && !restores) break;
        run.emplace_back(at, in);
        if (op == RET_OPCODE) {
          for (const auto& [place, instruction] : run) walk.claim(place, instruction);
          break;
        }
        at += in.length;
      }
    }
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeEpilogues() { return std::make_unique<Epilogues>(); }
}  // namespace tracer
