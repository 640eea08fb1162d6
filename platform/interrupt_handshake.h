// What the interrupt handler and the threads that write to the terminal
// share on every host: whether the run was interrupted, whether a frame is
// being written, and whether anything was drawn that a reset must undo.
// Dekker's handshake: either a frame writer sees the interrupt and writes
// nothing, or the handler sees the write and waits for it to end. Lock-free
// atomics, so the POSIX signal handler may use them.
#ifndef LISTPAGE_PLATFORM_INTERRUPT_HANDSHAKE_H_
#define LISTPAGE_PLATFORM_INTERRUPT_HANDSHAKE_H_

#include <atomic>

struct InterruptHandshake {
  std::atomic<bool> Interrupted{false};
  std::atomic<bool> Writing{false};
  std::atomic<bool> ResetArmed{false};  // set by whichever thread first draws
};
static_assert(std::atomic<bool>::is_always_lock_free);

// One for the process; constant-initialised, so a signal may come at any time.
extern InterruptHandshake TheInterruptHandshake;

#endif  // LISTPAGE_PLATFORM_INTERRUPT_HANDSHAKE_H_
