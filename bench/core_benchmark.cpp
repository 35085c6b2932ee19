// Profiling aid, not a gate: the decoder over a random 64 KB image in an
// analysis pass and in the final pass, and the label look-ups every operand
// makes. Build with -DTORVDIS_BENCHMARK=ON and run build/core_benchmark.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "front/run.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "z80/decoder.h"

namespace {
// A fixed generator so every run measures the same bytes.
std::uint32_t nextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

void loadRandomImage(Run& run) {
  run.image.allocate(0x10000);
  std::uint32_t state = 20261215;
  for (std::uint8_t& byte : run.image.data) byte = static_cast<std::uint8_t>(nextRandom(state));
  run.image.start = 0;
  run.image.end = 0xFFFF;
  run.image.length = 0x10000;
}

void decodePass(Run& run, NamingMode mode) {
  std::uint32_t address = run.image.start;
  while (address <= run.image.end) address += decodeLine(run, address, mode).length;
}

// An analysis pass that meets every label for the first time.
void BM_AnalysisPassCollectingLabels(benchmark::State& state) {
  std::ostringstream console;
  for (auto _ : state) {
    state.PauseTiming();
    Run run;
    run.console = Console(console);
    loadRandomImage(run);
    state.ResumeTiming();
    decodePass(run, NAMING_COLLECT);
    benchmark::DoNotOptimize(run.labels.entries.size());
  }
}
BENCHMARK(BM_AnalysisPassCollectingLabels)->Unit(benchmark::kMillisecond);

// The final pass's decoding (texts included), with /c and without.
void BM_FinalPassDecode(benchmark::State& state) {
  std::ostringstream console;
  Run run;
  run.console = Console(console);
  loadRandomImage(run);
  decodePass(run, NAMING_COLLECT);
  run.options.comments = state.range(0) != 0;
  for (auto _ : state) {
    decodePass(run, NAMING_FINAL);
    benchmark::DoNotOptimize(run.line.mnemonic.data());
  }
}
BENCHMARK(BM_FinalPassDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Look-ups by address over the whole space with some 6 000 labels, and the
// label-relative text inside data areas that hold a base label.
void BM_LabelLookups(benchmark::State& state) {
  std::ostringstream console;
  Run run;
  run.console = Console(console);
  loadRandomImage(run);
  for (std::uint32_t start = 0x1000; start < 0xF000; start += 0x800) {
    addDataArea(run.dataAreas, AREA_BYTES, start, 0x100, 8);
    addNamedLabel(run.labels, "T" + std::to_string(start), start);
  }
  decodePass(run, NAMING_COLLECT);
  std::string comment;
  for (auto _ : state) {
    std::uint32_t found = 0;
    for (std::uint32_t address = 0; address < 0x10000; ++address) {
      if (useLabelAt(run.labels, address) != nullptr) ++found;
      if (labelRelativeText(run.labels, run.dataAreas, address, comment)) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LabelLookups)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
