#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "front/run.h"
#include "front/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  int status = 1;
  try {
    Run run;
    status = runProgram(run, arguments);
  } catch (const std::bad_alloc&) {
    // A buffer the input asked for could not be had: a failed run, not a crash.
    std::cout << "Output Buffer Not Allocated.\n";
    status = 1;
  } catch (const std::exception& error) {
    std::cout << error.what() << "\n";
    status = 1;
  }
  std::cout.flush();
  return status;
}
