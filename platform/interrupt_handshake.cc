/*
 * Defines the one shared handshake and its writers' side: Writing is stored before Interrupted is
 * loaded, so writer and handler cannot miss each other.
 */
#include "platform/interrupt_handshake.h"

#include "platform/interrupt.h"

constinit InterruptHandshake TheInterruptHandshake;

bool BeginTerminalWrite() {
  InterruptHandshake& shared = TheInterruptHandshake;
  shared.Writing.store(true);
  if (!shared.Interrupted.load()) return true;
  shared.Writing.store(false);
  return false;
}

void EndTerminalWrite() {
  TheInterruptHandshake.Writing.store(false);
}

void ArmInterruptTerminalReset() {
  TheInterruptHandshake.ResetArmed.store(true);
}
