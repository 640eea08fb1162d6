#include "platform/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/interrupt_handshake.h"

namespace {

// Every signal whose default action ends the process, but SIGPIPE and
// SIGXFSZ, which the run ignores (a write then fails, and the run goes on).
// These come from outside, whenever they come: they are held back during
// work that must be done whole, and worker threads block them.
constexpr int InterruptSignals[] = {
    SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The signals of a fault in the thread itself (or sent as if it were one):
// handled in whichever thread takes them, as there is no waiting for them.
// A real fault while one is blocked ends the process at once.
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

template <typename Each>
void ForEachHandledSignal(Each each) {
  for (const int signalNumber : InterruptSignals) each(signalNumber);
  for (const int signalNumber : FaultSignals) each(signalNumber);
}

// Written by the setters in the main thread with the signals blocked, read by
// the handler, which runs in the main thread too (all others block them).
volatile sig_atomic_t resetFd = -1;
char resetBytes[InterruptResetCapacity];
volatile sig_atomic_t resetLength = 0;
InterruptHandshake& shared = TheInterruptHandshake;

volatile ConsoleRestore consoleRestore = nullptr;

char removePath[InterruptPathCapacity];
volatile sig_atomic_t removeSet = 0;

void WriteAll(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t written = write(fd, bytes, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    n -= static_cast<size_t>(written);
  }
}

void HandleInterrupt(int signalNumber) {
  const int savedErrno = errno;
  shared.Interrupted.store(true);
  // A frame write under way ends first (a terminal that no longer reads
  // could hold it for ever, so the wait is bounded at about a second).
  for (int waited = 0; waited < 1000 && shared.Writing.load(); ++waited) {
    const struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  if (resetFd >= 0 && shared.ResetArmed.load())
    WriteAll(resetFd, resetBytes, static_cast<size_t>(resetLength));
  if (consoleRestore != nullptr && shared.ResetArmed.load()) consoleRestore();
  if (removeSet) unlink(removePath);
  errno = savedErrno;
  // SA_RESETHAND has restored the default action and SA_NODEFER leaves the
  // signal unblocked, so this ends the process by the same signal.
  raise(signalNumber);
}

static_assert(sizeof(sigset_t) <= sizeof(InterruptMask::Saved));
static_assert(alignof(sigset_t) <= alignof(InterruptMask));

}  // namespace

void InstallInterruptHandlers() {
  ForEachHandledSignal([](int signalNumber) {
    struct sigaction old;
    if (sigaction(signalNumber, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = HandleInterrupt;
    sigemptyset(&action.sa_mask);
    // A second, different signal waits until the first has done its work.
    ForEachHandledSignal([&action, signalNumber](int other) {
      if (other != signalNumber) sigaddset(&action.sa_mask, other);
    });
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signalNumber, &action, nullptr);
  });
}

void SetInterruptTerminalReset(int fd, const char* bytes, size_t n) {
  InterruptBlock block;
  resetFd = -1;
  shared.ResetArmed.store(false);
  if (fd < 0 || bytes == nullptr) {
    resetLength = 0;
    return;
  }
  if (n > InterruptResetCapacity) n = InterruptResetCapacity;
  std::memcpy(resetBytes, bytes, n);
  resetLength = static_cast<sig_atomic_t>(n);
  resetFd = fd;
}

void SetInterruptConsoleRestore(ConsoleRestore restore) {
  InterruptBlock block;
  consoleRestore = restore;
}

void SetInterruptRemovePath(const char* hostPath) {
  InterruptBlock block;
  removeSet = 0;
  if (hostPath == nullptr) return;
  const size_t length = std::strlen(hostPath);
  if (length == 0 || length >= InterruptPathCapacity) return;
  std::memcpy(removePath, hostPath, length + 1);
  removeSet = 1;
}

void HoldBackInterrupts(InterruptMask& previous) {
  // Fault signals too: one sent by another process waits like the rest.
  sigset_t blocked;
  sigemptyset(&blocked);
  ForEachHandledSignal([&blocked](int signalNumber) { sigaddset(&blocked, signalNumber); });
  pthread_sigmask(SIG_BLOCK, &blocked, reinterpret_cast<sigset_t*>(previous.Saved));
}

void RestoreInterrupts(const InterruptMask& previous) {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(previous.Saved), nullptr);
}

InterruptBlock::InterruptBlock() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signalNumber : InterruptSignals) sigaddset(&blocked, signalNumber);
  pthread_sigmask(SIG_BLOCK, &blocked, reinterpret_cast<sigset_t*>(Previous.Saved));
}

InterruptBlock::~InterruptBlock() {
  RestoreInterrupts(Previous);
}
