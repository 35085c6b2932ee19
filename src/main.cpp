#include <string>
#include <vector>

#include "common/run_context.h"
#include "front/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  Run run;
  int status = runProgram(run, arguments);
  std::cout.flush();
  return status;
}
