#include "front/several_inputs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "front/disassembler.h"
#include "front/run.h"

namespace {
void refuse(Run& run, const std::string& detail) {
  say(run, "Invalid Parameters.\n");
  sayDetail(run, detail);
}

// One FILE's run on a context of its own; the exit status it would have had
// as a call of its own, a failure that escaped it included.
int runOne(const RunOptions& options, const std::string& name, Console console) {
  try {
    Run run;
    run.options = options;
    run.options.sourceName = name;
    run.console = console;
    return disassemble(run);
  } catch (const std::bad_alloc&) {
    say(console, "Output Buffer Not Allocated.\n");
  } catch (const std::exception& error) {
    say(console, "%s\n", error.what());
  }
  return 1;
}

// The line in front of a FILE's messages: a blank line between runs, as
// head(1) and tail(1) mark files.
std::string headerOf(const std::string& name, bool first) { return (first ? "" : "\n") + ("==> " + name + " <==\n"); }

// The messages of the runs, each complete only when its run is over.
struct Reports {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::ostringstream> texts;
  std::vector<int> status;
  std::vector<bool> done;
};
}  // namespace

bool severalInputsAllowed(Run& run) {
  RunOptions& o = run.options;
  std::error_code error;
  if (!o.outputChoice.empty() && o.outputChoice != STANDARD_OUTPUT_NAME &&
      std::filesystem::is_directory(o.outputChoice, error)) {
    o.outputDirectory = o.outputChoice;
    o.outputChoice.clear();
    return true;
  }
  if (o.inputNames.size() < 2) return true;
  if (std::find(o.inputNames.begin(), o.inputNames.end(), STANDARD_INPUT_NAME) != o.inputNames.end()) {
    refuse(run, "-: the standard input only as the sole FILE");
    return false;
  }
  if (!o.outputChoice.empty()) {
    refuse(run, "--output " + o.outputChoice + ": with several FILEs, --output names a directory");
    return false;
  }
  return true;
}

int runSeveralInputs(Run& run) {
  const RunOptions& o = run.options;
  const std::vector<std::string>& names = o.inputNames;
  bool failed = false;
  if (o.jobs <= 1) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      sayText(run, headerOf(names[i], i == 0));
      if (runOne(o, names[i], run.console) != 0) failed = true;
    }
    return failed ? 1 : 0;
  }
  // Each worker takes the next FILE and reports into its own text; this
  // thread prints the texts in the order of the FILEs as they complete, so
  // runs never mix their lines whatever order they end in.
  Reports reports;
  reports.texts.resize(names.size());
  reports.status.assign(names.size(), 1);
  reports.done.assign(names.size(), false);
  std::atomic<std::size_t> nextName{0};
  auto work = [&]() {
    for (;;) {
      const std::size_t i = nextName++;
      if (i >= names.size()) return;
      const int status = runOne(o, names[i], Console(reports.texts[i]));
      const std::lock_guard<std::mutex> held(reports.lock);
      reports.status[i] = status;
      reports.done[i] = true;
      reports.changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  const std::size_t count = std::min<std::size_t>(o.jobs, names.size());
  for (std::size_t k = 0; k < count; ++k) workers.emplace_back(work);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string text;
    {
      std::unique_lock<std::mutex> held(reports.lock);
      reports.changed.wait(held, [&] { return reports.done[i]; });
      text = reports.texts[i].str();
      reports.texts[i] = std::ostringstream();
      if (reports.status[i] != 0) failed = true;
    }
    sayText(run, headerOf(names[i], i == 0) + text);
  }
  for (std::thread& worker : workers) worker.join();
  return failed ? 1 : 0;
}
