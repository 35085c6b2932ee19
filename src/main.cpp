#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "common/temporary_files.h"
#include "front/run.h"
#include "front/command_line.h"

namespace {
// A standard descriptor that the program was started without would be
// taken by the first file it opens, and the console text would go into an
// output. Each is held open on /dev/null instead; false when that fails.
// `outputClosed` tells whether standard output was one of them: an output
// asked for there has nowhere to go.
bool holdStandardDescriptors(bool& outputClosed) {
  outputClosed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputClosed = true;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  bool outputClosed = false;
  if (!holdStandardDescriptors(outputClosed)) return 1;
  removeTemporariesOnExit();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  int status = 1;
  try {
    Run run;
    run.standardOutputAvailable = !outputClosed;
    status = runProgram(run, arguments);
  } catch (const std::bad_alloc&) {
    // A buffer the input asked for could not be had: a failed run, not a crash.
    std::cout << "Output Buffer Not Allocated.\n";
    status = 1;
  } catch (const std::exception& error) {
    std::cout << error.what() << "\n";
    status = 1;
  }
  // The console is the run's report: a report that was lost (a full disk,
  // /dev/full) makes the run a failure. The console is on standard error
  // when the output goes to standard output.
  std::cout.flush();
  std::cerr.flush();
  if (!std::cout || !std::cerr || std::fflush(stdout) != 0 || std::ferror(stdout)) status = 1;
  return status;
}
