#pragma once
// The options of one run as the command line set them, plus the run-wide
// state that the stages share (current address, pass flags, counts).
#include <cstdint>
#include <string>
#include <vector>

enum InputFormat : std::uint32_t {
  INPUT_PBF = 0,
  INPUT_BASIC = 1,
  INPUT_PJ_HEX = 2,
  INPUT_BIN = 3,
  INPUT_HEX_TEXT = 4,
  INPUT_BMP = 5,
  INPUT_CMT = 6,
  INPUT_INTEL_HEX = 7,
};

struct RunOptions {
  // From the command line.
  std::string sourceName;
  std::vector<std::uint32_t> addresses;  // up to 6; [0] load, [1] execute
  std::uint32_t addressCount = 0;
  std::uint32_t toBin = 0;
  std::uint32_t toBmp = 0;
  std::uint32_t monoBmp = 0;
  std::uint32_t bmpAddress = 0;
  std::uint32_t toDb = 0;
  std::uint32_t toPbf = 0;
  std::uint32_t toBasic = 0;
  std::uint32_t toPjHex = 0;
  std::uint32_t toIntelHex = 0;
  std::uint32_t toCmt = 0;
  std::uint32_t splitCmt = 0;
  std::uint32_t pixelOrder = 0;  // 1 /pb, 2 /p8
  std::uint32_t sourceMode = 0;  // 0 listing, 1 /nc, 2 /ac
  std::uint32_t leadingData = 0;
  std::uint32_t overlapAsData = 0;
  std::uint32_t useTabs = 1;
  std::uint32_t comments = 0;
  std::uint32_t extractImages = 0;
  std::uint32_t traceFlow = 0;     // /t: follow the program to tell code from data
  std::uint32_t writeSymbols = 0;  // /sym: write what the run knows as a symbol file
  std::uint32_t listReferences = 0;  // /x: who refers to each label, under its line and in the map list

  // Run state.
  std::string outputName;
  InputFormat inputFormat = INPUT_BIN;
  std::uint32_t finalPass = 0;
  std::uint32_t collectLabels = 0;
  std::uint32_t currentAddress = 0;
  std::uint32_t currentOffset = 0;
  std::uint32_t codeStart = 0xFFFF;
  std::uint32_t labelCount = 0;
  std::uint32_t inDataArea = 0;

  std::uint32_t address(std::size_t i) const { return i < addresses.size() ? addresses[i] : 0; }
  void clearOutputFormats();
};
