#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/interrupt.h"
#include "platform/interrupt_handshake.h"
#include "text/code_page.h"

namespace {

// The setters run in the program's threads, the handler in a thread that the
// system starts for each console event: a lock makes them take turns.
std::mutex settings;
ConsoleRestore consoleRestore = nullptr;
std::wstring removePath;
bool removeSet = false;

InterruptHandshake& shared = TheInterruptHandshake;
// Holds of HoldBackInterrupts not yet released; the handler waits for none.
std::atomic<int> holds{0};

// What a console program ends with when Ctrl-C ends it (STATUS_CONTROL_C_EXIT).
constexpr UINT InterruptedExitCode = 0xC000013A;

BOOL WINAPI HandleConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // Held to the end: no temporary file is started, and no hold begins, after
  // this.
  settings.lock();
  shared.Interrupted.store(true);
  while (holds.load() > 0) Sleep(1);
  for (int waited = 0; waited < 1000 && shared.Writing.load(); ++waited) Sleep(1);
  if (consoleRestore != nullptr && shared.ResetArmed.load()) consoleRestore();
  if (removeSet) DeleteFileW(removePath.c_str());
  ExitProcess(InterruptedExitCode);
}

}  // namespace

void InstallInterruptHandlers() {
  SetConsoleCtrlHandler(HandleConsoleEvent, TRUE);
}

// Bytes mean nothing to a console; the display sets a ConsoleRestore instead.
void SetInterruptTerminalReset(int, const char*, size_t) {
  shared.ResetArmed.store(false);
}

void SetInterruptConsoleRestore(ConsoleRestore restore) {
  std::lock_guard<std::mutex> lock(settings);
  shared.ResetArmed.store(false);
  consoleRestore = restore;
}

void SetInterruptRemovePath(const char* hostPath) {
  std::lock_guard<std::mutex> lock(settings);
  removeSet = false;
  if (hostPath == nullptr) return;
  const size_t length = std::strlen(hostPath);
  if (length == 0 || length >= InterruptPathCapacity) return;
  const std::u16string wide = NameToUtf16(hostPath);
  removePath.assign(wide.begin(), wide.end());
  removeSet = true;
}

void HoldBackInterrupts(InterruptMask&) {
  std::lock_guard<std::mutex> lock(settings);
  holds.fetch_add(1);
}

void RestoreInterrupts(const InterruptMask&) {
  holds.fetch_sub(1);
}

InterruptBlock::InterruptBlock() {}
InterruptBlock::~InterruptBlock() {}
