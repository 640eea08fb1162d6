// Single keys from the user at the terminal (the console on Windows), for
// the previewer's wait between pages.
#ifndef LISTPAGE_PLATFORM_KEY_INPUT_H_
#define LISTPAGE_PLATFORM_KEY_INPUT_H_

struct KeyInput {
  int Fd = -1;              // POSIX: the controlling terminal
  void* Console = nullptr;  // Windows: the console's input buffer
};

// Opens the terminal for reading keys; false when there is none.
bool OpenKeyInput(KeyInput& input);

// Waits for one key press, without echo or a line end; false when it was
// "q" (or "Q") or the terminal is gone.
bool WaitForKey(KeyInput& input);

void CloseKeyInput(KeyInput& input);

#endif  // LISTPAGE_PLATFORM_KEY_INPUT_H_
