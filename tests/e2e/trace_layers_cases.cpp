// --trace-layers against the built program: what the direct flow finds
// alone, what the idioms and the code model add to it, and the refusals.
#include <string>
#include <vector>

#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// A row of three JP nn at 8000H that no flow reaches (the ROM's entry
// vectors), the routine at the execute address 8009H (LD A,1 / RET), the
// three routines the vectors lead to (LD A,n / RET), and at 8015H a routine
// nothing reaches: LD HL,8000H / LD A,(HL) / INC HL / OR A / RET.
const std::string VECTORS = hexBytes(
    "C3 0C 80 C3 0F 80 C3 12 80 "
    "3E 01 C9 3E 02 C9 3E 03 C9 3E 04 C9 "
    "21 00 80 7E 23 B7 C9");

E2ECase layers(const std::string& name, const std::string& list, const std::string& trace) {
  return {.name = name,
          .inputs = {{"v.bin", VECTORS}},
          .args = {"v.bin", "/adr", "8000H", "8009H", "/t", "--trace-layers=" + list},
          .expectedStdout = passConsole("v.bin", 2, {.afterInput = trace})};
}

E2ECase refused(const std::string& name, const std::vector<std::string>& args, const std::string& detail) {
  return {.name = name,
          .inputs = {{"v.bin", VECTORS}},
          .args = args,
          .expectedStdout = BANNER + "Invalid Parameters.\n  " + detail + "\n",
          .exitStatus = 1,
          .absentFiles = {"v.lst"}};
}

const std::string BAD_LIST =
    "--trace-layers: a comma-separated list of flow, idioms and model, flow among them, must follow";

const std::vector<E2ECase> layerCases = {
    layers("FlowAloneFollowsOnlyTheExecuteAddress", "flow", "TRACE: 3 code bytes, 25 data bytes, 1 entry points\n"),
    layers("IdiomsAddTheVectorRow", "flow,idioms",
           "TRACE: 21 code bytes, 7 data bytes, 1 entry points\nTRACE: entries found: 3 jump vector\n"),
    // Without the idioms the code model alone judges the unreached bytes:
    // it takes the routines, not the row of jumps.
    layers("ModelWithoutIdiomsJudgesTheRoutines", "model,flow",
           "TRACE: 19 code bytes, 9 data bytes, 1 entry points\nTRACE: entries found: 3 code model, 1 listed code\n"),
    layers("AllLayersAreTheDefault", "flow,idioms,model",
           "TRACE: 28 code bytes, 0 data bytes, 1 entry points\nTRACE: entries found: 3 jump vector, 1 listed code\n"),
    refused("LayersNeedTheTrace", {"v.bin", "/adr", "8000H", "8009H", "--trace-layers=flow"},
            "--trace-layers: the layers are those of /t, which must be given too"),
    refused("UnknownLayer", {"v.bin", "/adr", "8000H", "8009H", "/t", "--trace-layers", "flow,emulated"}, BAD_LIST),
    refused("FlowCannotBeLeftOut", {"v.bin", "/adr", "8000H", "8009H", "/t", "--trace-layers=idioms,model"}, BAD_LIST),
    refused("EmptyName", {"v.bin", "/adr", "8000H", "8009H", "/t", "--trace-layers=flow,"}, BAD_LIST),
};
}  // namespace

INSTANTIATE_E2E(TraceLayers, layerCases);
