#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/interrupt.h"
#include "text/code_page.h"

namespace {

// The setters run in the program's threads, the handler in a thread that the
// system starts for each console event: a lock makes them take turns.
std::mutex settings;
ConsoleRestore consoleRestore = nullptr;
std::wstring removePath;
bool removeSet = false;

std::atomic<bool> resetArmed{false};
// As on POSIX: either a frame writer sees Interrupted and writes nothing, or
// the handler sees Writing and waits for that write to end.
std::atomic<bool> interrupted{false};
std::atomic<bool> writing{false};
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
  interrupted.store(true);
  while (holds.load() > 0) Sleep(1);
  for (int waited = 0; waited < 1000 && writing.load(); ++waited) Sleep(1);
  if (consoleRestore != nullptr && resetArmed.load()) consoleRestore();
  if (removeSet) DeleteFileW(removePath.c_str());
  ExitProcess(InterruptedExitCode);
}

}  // namespace

void InstallInterruptHandlers() {
  SetConsoleCtrlHandler(HandleConsoleEvent, TRUE);
}

// Bytes mean nothing to a console; the display sets a ConsoleRestore instead.
void SetInterruptTerminalReset(int, const char*, size_t) {
  resetArmed.store(false);
}

void SetInterruptConsoleRestore(ConsoleRestore restore) {
  std::lock_guard<std::mutex> lock(settings);
  resetArmed.store(false);
  consoleRestore = restore;
}

void ArmInterruptTerminalReset() {
  resetArmed.store(true);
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

bool BeginTerminalWrite() {
  writing.store(true);
  if (!interrupted.load()) return true;
  writing.store(false);
  return false;
}

void EndTerminalWrite() {
  writing.store(false);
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
