// One handler for the interrupts of a run, shared by the parts of the
// program that must tidy up when the run is interrupted: it leaves the
// terminal usable, removes a half-written temporary file, and then ends the
// process as the interrupt would have without a handler.
//
// On POSIX the interrupts are every signal whose default action ends the
// process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, ...), but
// SIGPIPE and SIGXFSZ, which the run ignores. Everything the handler does is
// async-signal-safe. Every thread but the main one blocks the signals that
// come from outside (see InterruptBlock), so the handler runs in the main
// thread for them, and in the faulting thread for a fault (SIGSEGV, ...); the setters are called from the main thread only, and copy
// their setting into fixed buffers with the signals blocked, so the handler
// never sees a half-made setting.
//
// On Windows they are Ctrl-C, Ctrl-Break and the console being closed (or
// the session ending), which the system hands to a thread of their own; the
// setters and the handler take turns under a lock, and once the handler has
// begun, a new temporary file is never started.
#ifndef LISTPAGE_PLATFORM_INTERRUPT_H_
#define LISTPAGE_PLATFORM_INTERRUPT_H_

#include <cstddef>

// Installs the handler. On POSIX a signal that the process inherited as
// ignored (nohup, a background job) stays ignored.
void InstallInterruptHandlers();

// The bytes written to `fd` when the run is interrupted, once armed; fd -1
// clears them. At most InterruptResetCapacity bytes are kept. Setting them
// leaves them disarmed: a terminal that nothing has been drawn on yet is
// not written to.
constexpr size_t InterruptResetCapacity = 64;
void SetInterruptTerminalReset(int fd, const char* bytes, size_t n);

// For a console that is put right by calls rather than bytes (Windows): the
// call that restores it, made where the reset bytes would be written, once
// armed; nullptr clears it.
using ConsoleRestore = void (*)();
void SetInterruptConsoleRestore(ConsoleRestore restore);

// From now on an interrupt writes the terminal reset bytes. Unlike the
// setters, this may be called from any thread.
void ArmInterruptTerminalReset();

// The file removed when the run is interrupted; nullptr clears it. A path
// longer than InterruptPathCapacity - 1 bytes is not kept (nothing is removed).
constexpr size_t InterruptPathCapacity = 4096;
void SetInterruptRemovePath(const char* hostPath);

// Around each write of a frame to the terminal, in any thread: Begin is
// false once an interrupt has come, and then nothing may be written. The
// handler waits for a write under way to end before it sends the reset, so
// the reset is always the last thing the terminal gets.
bool BeginTerminalWrite();
void EndTerminalWrite();

// A thread's interrupt setting, as HoldBackInterrupts found it.
struct InterruptMask {
  alignas(16) unsigned char Saved[128];  // POSIX: the thread's signal mask
};

// Holds interrupts back until RestoreInterrupts, for work that an interrupt
// must find either not begun or done. On POSIX the calling thread blocks
// every handled signal, which waits; on Windows the handler waits until every hold
// is released (and once it has begun, a new hold waits for the end).
void HoldBackInterrupts(InterruptMask& previous);
void RestoreInterrupts(const InterruptMask& previous);

// While one lives, the calling thread takes no interrupt, and neither does
// any thread it starts meanwhile (which inherits the block for good); the
// thread's previous setting comes back when it ends. Start every thread
// under one. On Windows, where interrupts have their own thread, it does
// nothing.
struct InterruptBlock {
  InterruptBlock();
  ~InterruptBlock();
  InterruptBlock(const InterruptBlock&) = delete;
  InterruptBlock& operator=(const InterruptBlock&) = delete;
  InterruptMask Previous;
};

#endif  // LISTPAGE_PLATFORM_INTERRUPT_H_
