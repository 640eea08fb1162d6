// One handler for SIGINT, SIGTERM and SIGHUP, shared by the parts of the
// program that must tidy up when the run is interrupted: it writes the bytes
// that leave the terminal usable, removes a half-written temporary file, and
// then lets the signal end the process as it would have without a handler.
//
// Everything the handler does is async-signal-safe. Every thread but the
// main one blocks the three signals (see BlockInterruptSignals), so the
// handler always runs in the main thread; the setters are called from the
// main thread only, and copy their setting into fixed buffers with the
// signals blocked, so the handler never sees a half-made setting.
#ifndef LISTPAGE_PLATFORM_INTERRUPT_H_
#define LISTPAGE_PLATFORM_INTERRUPT_H_

#include <signal.h>

#include <cstddef>

// Installs the handler for SIGINT, SIGTERM and SIGHUP. A signal that the
// process inherited as ignored (nohup, a background job) stays ignored.
void InstallInterruptHandlers();

// The bytes written to `fd` when the run is interrupted, once armed; fd -1
// clears them. At most InterruptResetCapacity bytes are kept. Setting them
// leaves them disarmed: a terminal that nothing has been drawn on yet is
// not written to.
constexpr size_t InterruptResetCapacity = 64;
void SetInterruptTerminalReset(int fd, const char* bytes, size_t n);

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

// Blocks the three signals in the calling thread, putting the previous mask
// into `previous`; restore it with pthread_sigmask(SIG_SETMASK, &previous, 0).
// A thread started while they are blocked inherits the block.
void BlockInterruptSignals(sigset_t& previous);

#endif  // LISTPAGE_PLATFORM_INTERRUPT_H_
