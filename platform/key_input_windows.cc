#include <windows.h>

#include "platform/key_input.h"

bool OpenKeyInput(KeyInput& input) {
  // The console's own input, also when standard input is redirected.
  const HANDLE console =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) {
    CloseHandle(console);
    return false;
  }
  input.Console = console;
  return true;
}

bool WaitForKey(KeyInput& input) {
  const HANDLE console = static_cast<HANDLE>(input.Console);
  if (console == nullptr) return false;
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(console, &record, 1, &got) || got == 0) return false;
    // Key releases, the mouse, focus and size changes, and the shift keys on
    // their own are not key presses.
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL) continue;
    const WCHAR character = record.Event.KeyEvent.uChar.UnicodeChar;
    return character != L'q' && character != L'Q';
  }
}

void CloseKeyInput(KeyInput& input) {
  if (input.Console != nullptr) CloseHandle(static_cast<HANDLE>(input.Console));
  input.Console = nullptr;
}
