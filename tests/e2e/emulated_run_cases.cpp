// /em against the built program: the code only a run of the program finds,
// its console lines, the code the program writes, and the refusals.
#include <string>
#include <vector>

#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// LD A,80H / LD H,A / LD L,10H / JP (HL): an address made of two constants,
// which no rule of the trace follows; then ten bytes of data, and at 8010H
// the routine the jump reaches: LD A,1 / RET.
const std::string HIDDEN = hexBytes(
    "3E 80 67 2E 10 E9 "
    "48 49 00 55 AA 11 22 33 44 00 "
    "3E 01 C9");

// LD A,2 / LD (8006H),A / LD B,n / RET: the program writes the operand of
// the LD B,n it runs next.
const std::string SELF_WRITING = hexBytes("3E 02 32 06 80 06 00 C9");

const std::vector<E2ECase> emulatedCases = {
    // The trace alone leaves the routine at 8010H as data; the run reaches
    // it, and its label says how.
    {.name = "RunFindsARoutineTheTraceMisses",
     .inputs = {{"h.bin", HIDDEN}},
     .args = {"h.bin", "/adr", "8000H", "8000H", "/t", "/em", "/nc"},
     .expectedStdout = passConsole("h.bin", 2,
                                   {.afterInput = "TRACE: 9 code bytes, 10 data bytes, 2 entry points\n"
                                                  "TRACE: entries found: 1 emulated run\n"
                                                  "Emulated run: 6 instructions, 1 entries found, 3 bytes added to code\n"}),
     .expectedFiles = {{"h.s", sourceFile("h.bin", {.org = 0x8000, .start = true},
                                          "START:\t\n"
                                          "\tLD\tA,080H\n"
                                          "\tLD\tH,A\n"
                                          "\tLD\tL,010H\n"
                                          "\tJP\t(HL)\n"
                                          "\tDB\t048H,049H,000H,055H\n"
                                          "\tDB\t0AAH,011H,022H,033H\n"
                                          "\tDB\t044H,000H\n"
                                          "LBL8010:\t\t\t\t; entry: reached by the emulated run from 8005H\n"
                                          "\tLD\tA,001H\n"
                                          "\tRET\t\n")}}},
    {.name = "TraceAloneLeavesTheRoutineAsData",
     .inputs = {{"h.bin", HIDDEN}},
     .args = {"h.bin", "/adr", "8000H", "8000H", "/t", "/nc"},
     .expectedStdout = passConsole("h.bin", 2, {.afterInput = "TRACE: 6 code bytes, 13 data bytes, 1 entry points\n"})},
    // A budget smaller than the program stops the run: nothing is added.
    {.name = "BudgetStopsTheRun",
     .inputs = {{"h.bin", HIDDEN}},
     .args = {"h.bin", "/adr", "8000H", "8000H", "/t", "--emulate-budget", "3"},
     .expectedStdout = passConsole("h.bin", 2,
                                   {.afterInput = "TRACE: 6 code bytes, 13 data bytes, 1 entry points\n"
                                                  "Emulated run: 3 instructions, 0 entries found, 0 bytes added to code\n"})},
    {.name = "CodeTheProgramWritesIsReported",
     .inputs = {{"w.bin", SELF_WRITING}},
     .args = {"w.bin", "/adr", "8000H", "8000H", "/T", "--emulate"},
     .expectedStdout = passConsole("w.bin", 2,
                                   {.afterInput = "TRACE: 8 code bytes, 0 data bytes, 1 entry points\n"
                                                  "Emulated run: 4 instructions, 0 entries found, 0 bytes added to code\n"
                                                  "Emulated run: code bytes written by the program: 8006H by 8002H\n"})},
    {.name = "EmulatedRunNeedsTheTrace",
     .inputs = {{"h.bin", HIDDEN}},
     .args = {"h.bin", "/adr", "8000H", "8000H", "/EM"},
     .expectedStdout = BANNER + "Invalid Parameters.\n  /em: the emulated run needs /t\n",
     .exitStatus = 1,
     .absentFiles = {"h.lst"}},
    {.name = "BudgetMustBeANumber",
     .inputs = {{"h.bin", HIDDEN}},
     .args = {"h.bin", "/adr", "8000H", "8000H", "/t", "--emulate-budget", "10M"},
     .expectedStdout = BANNER + "Invalid Parameters.\n"
                                "  --emulate-budget: a number of instructions from 1 to 1000000000000 must follow\n",
     .exitStatus = 1,
     .absentFiles = {"h.lst"}},
};
}  // namespace

INSTANTIATE_E2E(Emulated, emulatedCases);
