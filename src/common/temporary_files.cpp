#include "common/temporary_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <exception>
#include <utility>

namespace {
// A run holds few temporaries at once: an output, the body of a source, a
// symbol file, a page, a bitmap or cassette piece; up to 64 runs go side by
// side (-j). Pages of the table never used cost no memory.
constexpr int TABLE_SIZE = 256;
// ".torv" + a process number + "-" + an attempt + ".tmp", with room to spare.
constexpr int NAME_ROOM = 64;
// Names of one process in one directory; each try is exclusive, so a name
// that another file holds is passed over, never opened.
constexpr unsigned TEMPORARY_TRIES = 1000;
// Every signal whose default action ends the process and that can be caught
// (SIGKILL and SIGSTOP cannot; SIGXFSZ is ignored instead, see the header),
// the real-time signals added below. The signals of a defect in the program
// itself are left to the sanitizer in a sanitized build, which reports them.
constexpr int CLEANUP_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,  SIGXCPU,
    SIGVTALRM, SIGPROF, SIGPOLL, SIGTRAP, SIGSYS,  SIGABRT, SIGPWR,  SIGSTKFLT,
#ifndef __SANITIZE_ADDRESS__
    SIGSEGV, SIGBUS,  SIGILL,    SIGFPE,
#endif
};

// The cleanup signals as a set, real-time signals included (their numbers
// are known only when the program runs).
sigset_t cleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : CLEANUP_SIGNALS) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

// The only state of the process outside a run (see the header): what the
// signal handler must remove.
struct TemporaryTable {
  int directories[TABLE_SIZE];
  char names[TABLE_SIZE][NAME_ROOM];
  volatile sig_atomic_t used[TABLE_SIZE];
};
TemporaryTable table;

// Runs side by side (-j) change the table from several threads: one at a
// time, under this lock. The handler takes it too, on a thread other than
// the holder (which holds the signals back), so it never sees a file made
// and not yet entered; a flag is the one lock a handler may spin on.
std::atomic_flag tableLock = ATOMIC_FLAG_INIT;

void lockTable() {
  while (tableLock.test_and_set(std::memory_order_acquire)) sched_yield();
}

// Holds the cleanup signals back from this thread, and the other threads
// out of the table, while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t held = cleanupSignals();
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
    lockTable();
  }
  ~SignalsHeld() {
    tableLock.clear(std::memory_order_release);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

int slotOf(int directory, const std::string& name) {
  for (int i = 0; i < TABLE_SIZE; ++i) {
    if (table.used[i] && table.directories[i] == directory && name == table.names[i]) return i;
  }
  return -1;
}

void forget(int directory, const std::string& name) {
  const int slot = slotOf(directory, name);
  if (slot >= 0) table.used[slot] = 0;
}

// Async-signal-safe: unlinkat on descriptors and names the table holds.
void removeEntered() {
  const int saved = errno;
  while (tableLock.test_and_set(std::memory_order_acquire)) {
  }
  for (int i = 0; i < TABLE_SIZE; ++i) {
    if (table.used[i]) unlinkat(table.directories[i], table.names[i], 0);
    table.used[i] = 0;
  }
  // Released again: the terminate handler's abort comes back here through
  // the SIGABRT handler.
  tableLock.clear(std::memory_order_release);
  errno = saved;
}

extern "C" void removeTemporariesAndDie(int signal) {
  removeEntered();
  // The handler was installed to reset itself: raised again, the signal
  // waits until the handler returns and then ends the process its own way.
  raise(signal);
}

[[noreturn]] void removeTemporariesAndAbort() {
  removeEntered();
  std::abort();
}
}  // namespace

std::string temporaryFileName(unsigned attempt) {
  return ".torv" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

int createTemporaryFile(int directory, unsigned mode, std::string& temporaryName) {
  const SignalsHeld held;
  int slot = -1;
  for (int i = 0; i < TABLE_SIZE && slot < 0; ++i) {
    if (!table.used[i]) slot = i;
  }
  if (slot < 0) {
    errno = EMFILE;
    return -1;
  }
  for (unsigned attempt = 0; attempt < TEMPORARY_TRIES; ++attempt) {
    std::string candidate = temporaryFileName(attempt);
    if (candidate.size() >= NAME_ROOM) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int fd = openat(directory, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd >= 0) {
      std::memcpy(table.names[slot], candidate.c_str(), candidate.size() + 1);
      table.directories[slot] = directory;
      table.used[slot] = 1;
      // Moved, not copied: a copy could fail for memory with the file made.
      temporaryName = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool renameTemporaryFile(int directory, const std::string& temporaryName, const std::string& finalName) {
  const SignalsHeld held;
  if (renameat(directory, temporaryName.c_str(), directory, finalName.c_str()) != 0) return false;
  forget(directory, temporaryName);
  return true;
}

void removeTemporaryFile(int directory, const std::string& temporaryName) {
  const SignalsHeld held;
  unlinkat(directory, temporaryName.c_str(), 0);
  forget(directory, temporaryName);
}

void removeTemporariesOnExit() {
  const sigset_t all = cleanupSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&all, signal) != 1) continue;
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndDie;
    action.sa_mask = all;
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
  std::set_terminate(removeTemporariesAndAbort);
}
