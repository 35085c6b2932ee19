#include "common/temporary_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <atomic>

namespace {
// A run holds few temporaries at once: an output, the body of a source, a
// symbol file, a bitmap or cassette piece; up to 64 runs go side by side
// (-j). Pages of the table never used cost no memory.
constexpr int TABLE_SIZE = 256;
// Names of one process in one directory; each try is exclusive, so a name
// that another file holds is passed over, never opened.
constexpr unsigned TEMPORARY_TRIES = 1000;
constexpr int CLEANUP_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

// The only state of the process outside a run (see the header): what the
// signal handler must remove.
struct TemporaryTable {
  char names[TABLE_SIZE][PATH_MAX];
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
    sigset_t held;
    sigemptyset(&held);
    for (int signal : CLEANUP_SIGNALS) sigaddset(&held, signal);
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

int slotOf(const std::string& name) {
  for (int i = 0; i < TABLE_SIZE; ++i) {
    if (table.used[i] && name == table.names[i]) return i;
  }
  return -1;
}

void forget(const std::string& name) {
  const int slot = slotOf(name);
  if (slot >= 0) table.used[slot] = 0;
}

extern "C" void removeTemporariesAndDie(int signal) {
  const int saved = errno;
  while (tableLock.test_and_set(std::memory_order_acquire)) {
  }
  for (int i = 0; i < TABLE_SIZE; ++i) {
    if (table.used[i]) unlink(table.names[i]);
  }
  errno = saved;
  // The handler was installed to reset itself: raised again, the signal
  // waits until the handler returns and then ends the process its own way.
  raise(signal);
}
}  // namespace

std::string temporaryNameBeside(const std::string& name, unsigned attempt) {
  const std::size_t slash = name.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  return directory + ".torv" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

int createTemporaryFile(const std::string& name, unsigned mode, std::string& temporaryName) {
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
    const std::string candidate = temporaryNameBeside(name, attempt);
    if (candidate.size() >= PATH_MAX) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
    if (fd >= 0) {
      std::memcpy(table.names[slot], candidate.c_str(), candidate.size() + 1);
      table.used[slot] = 1;
      temporaryName = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool renameTemporaryFile(const std::string& temporaryName, const std::string& finalName) {
  const SignalsHeld held;
  if (std::rename(temporaryName.c_str(), finalName.c_str()) != 0) return false;
  forget(temporaryName);
  return true;
}

void removeTemporaryFile(const std::string& temporaryName) {
  const SignalsHeld held;
  unlink(temporaryName.c_str());
  forget(temporaryName);
}

void removeTemporariesOnSignals() {
  for (int signal : CLEANUP_SIGNALS) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    for (int other : CLEANUP_SIGNALS) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}
