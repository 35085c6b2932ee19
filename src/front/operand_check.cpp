/*
 * Compares declared OPERAND notes with the instructions in the loaded image, and adds the operand
 * and inline-data findings of a flow trace to the run's notes. Both public functions go through
 * operandAt, which decodes the instruction at an address and yields its address operand only when
 * the whole instruction lies inside the image.
 */
#include "front/operand_check.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/text_format.h"
#include "z80/instruction.h"

namespace {
// The address operand of the instruction at the address, when the image
// holds one there whole.
std::optional<std::uint32_t> operandAt(const Run& run, std::uint32_t address) {
  const MemoryImage& image = run.image;
  if (address < image.start || address > image.end || !image.isLoaded(address)) return std::nullopt;
  // Bytes beyond the image's end stay 0xFF, so a short tail still decodes; the length check after
  // decoding then rejects whatever runs past the end.
  std::array<std::uint8_t, 4> window = {0xFF, 0xFF, 0xFF, 0xFF};
  for (std::uint32_t i = 0; i < 4 && address + i <= image.end && address - image.start + i < image.data.size(); ++i) {
    window[i] = image.data[address - image.start + i];
  }
  const Instruction in = decodeInstruction(window, address);
  // A 3-byte instruction at image.end - 1 would end at image.end + 1, so it yields nothing.
  if (!in.hasReference || address + in.length - 1 > image.end) return std::nullopt;
  return in.reference.address;
}
}  // namespace

void checkOperandNotes(Run& run) {
  for (const auto& [address, note] : run.operandNotes.byAddress) {
    if (!note.declared) continue;
    const std::optional<std::uint32_t> operand = operandAt(run, address);
    if (operand && *operand == note.value) continue;
    say(run, "WARNING: an OPERAND statement does not fit its instruction and changes nothing:\n");
    sayDetail(run, operand ? format("%s: the operand there is %s, the statement's %s", hexAddress(address).c_str(),
                                    hexAddress(*operand).c_str(), hexAddress(note.value).c_str())
                           : format("%s: no instruction with an address operand there", hexAddress(address).c_str()));
  }
}

void noteTracedOperands(Run& run, const FlowTrace& trace) {
  for (const std::uint32_t address : trace.numberOperands) {
    const std::optional<std::uint32_t> operand = operandAt(run, address);
    // An address already noted keeps its note, so the trace never overrides a declared OPERAND.
    if (!operand || run.operandNotes.byAddress.count(address) != 0) continue;
    OperandNote note;
    note.address = address;
    note.value = *operand;
    run.operandNotes.byAddress.emplace(address, note);
  }
  for (const auto& [routine, note] : trace.inlineRoutines) run.flowNotes.inlineData.emplace(routine, note);
}
