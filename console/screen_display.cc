#include "console/screen_display.h"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/interrupt.h"
#include "platform/terminal_display.h"

struct ScreenDisplay {
  Screen* Model = nullptr;
  TerminalDisplay Terminal;  // used by the painter, then by FinishScreenDisplay

  std::mutex Lock;  // guards the model's cells and cursor against the painter, and the flags
  std::condition_variable Wake;
  bool Changed = false;      // the model changed since the painter last copied it
  bool EverChanged = false;  // the model changed at all
  bool PainterWaiting = false;
  bool Stopping = false;
  pthread_t Painter;
};

namespace {

// Copies the model's cells and cursor; the caller holds the lock.
void CopyModel(const Screen& screen, ScreenImage& frame) {
  frame = screen;
}

void Paint(ScreenDisplay& display) {
  ScreenImage frame;
  std::unique_lock<std::mutex> lock(display.Lock);
  for (;;) {
    while (!display.Changed && !display.Stopping) {
      display.PainterWaiting = true;
      display.Wake.wait(lock);
      display.PainterWaiting = false;
    }
    if (display.Stopping) return;
    display.Changed = false;
    CopyModel(*display.Model, frame);
    // The terminal may be slow; the program never waits for it.
    lock.unlock();
    try {
      ShowTerminalFrame(display.Terminal, frame);
    } catch (const std::bad_alloc&) {
      // Nothing of the frame was sent; the next change shows it all.
    }
    lock.lock();
    // One frame per interval at most; Finish need not wait for the rest of it.
    display.Wake.wait_for(lock, FrameInterval, [&display] { return display.Stopping; });
  }
}

void* RunPainter(void* display) {
  Paint(*static_cast<ScreenDisplay*>(display));
  return nullptr;
}

}  // namespace

void BeginScreenChange(Screen& screen) {
  if (screen.Link.Display != nullptr) screen.Link.Display->Lock.lock();
}

void EndScreenChange(Screen& screen) {
  ScreenDisplay* display = screen.Link.Display;
  if (display == nullptr) return;
  display->Changed = true;
  display->EverChanged = true;
  const bool wake = display->PainterWaiting;
  display->PainterWaiting = false;
  display->Lock.unlock();
  if (wake) display->Wake.notify_one();
}

namespace {

// Starts the painter of a display whose terminal is open.
void Attach(Screen& screen, ScreenDisplay* display) {
  display->Model = &screen;
  // The painter never takes an interrupt; the program's thread does (interrupt.h).
  // pthread_create rather than std::thread: a painter that cannot be started
  // comes back as an error code, and the run goes on unseen, where
  // std::thread would throw std::system_error into a program that catches
  // nothing and so end it.
  bool started = false;
  {
    InterruptBlock block;
    started = pthread_create(&display->Painter, nullptr, RunPainter, display) == 0;
  }
  if (!started) {
    // Without a painter the run goes on unseen.
    CloseTerminalDisplay(display->Terminal);
    delete display;
    return;
  }
  screen.Link.Display = display;
}

}  // namespace

void ConsoleNewLine(Screen& screen) {
  if (screen.LineEndMovesCursor) {
    MoveCursorToNextLine(screen);
  } else if (screen.LineEndFd >= 0) {
    WriteLineEnd(screen.LineEndFd);
  }
}

void StartScreenDisplay(Screen& screen) {
  const bool outputIsScreen = StandardOutputIsTerminal();
  screen.LineEndMovesCursor = outputIsScreen;
  screen.LineEndFd = outputIsScreen ? -1 : STDOUT_FILENO;
  if (screen.Link.Display != nullptr) return;
  ScreenDisplay* display = new ScreenDisplay;
  if (!OpenTerminalDisplay(display->Terminal)) {
    delete display;
    return;
  }
  Attach(screen, display);
}

void StartScreenDisplayOn(Screen& screen, int terminalFd) {
  if (screen.Link.Display != nullptr) {
    close(terminalFd);
    return;
  }
  ScreenDisplay* display = new ScreenDisplay;
  AttachTerminalDisplay(display->Terminal, terminalFd);
  Attach(screen, display);
}

void FinishScreenDisplay(Screen& screen) {
  ScreenDisplay* display = screen.Link.Display;
  if (display == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(display->Lock);
    display->Stopping = true;
  }
  display->Wake.notify_one();
  pthread_join(display->Painter, nullptr);
  screen.Link.Display = nullptr;

  if (display->EverChanged) {
    ScreenImage frame;
    CopyModel(screen, frame);
    ShowTerminalFrame(display->Terminal, frame);
  }
  CloseTerminalDisplay(display->Terminal);
  delete display;
}
