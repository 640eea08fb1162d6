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
    // What the program has put off is drawn now, when it is to be seen.
    DrawScreenBacklog(*display.Model);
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

namespace {

// The screen whose change the calling thread is making, and how deep: a
// change begun inside another of the same screen neither takes the
// display's lock again nor lets it go.
thread_local const Screen* ChangingScreen = nullptr;
thread_local int ChangeDepth = 0;

// Begins a change; true when it is the outermost one of the thread.
bool BeginChange(Screen& screen) {
  if (ChangingScreen == &screen) {
    ++ChangeDepth;
    return false;
  }
  if (screen.Link.Display != nullptr) screen.Link.Display->Lock.lock();
  if (ChangingScreen == nullptr) {
    ChangingScreen = &screen;
    ChangeDepth = 1;
  }
  return true;
}

}  // namespace

void DrawScreenBacklog(Screen& screen) {
  ScreenBacklog* backlog = screen.Backlog.Backlog;
  if (backlog == nullptr || !backlog->Pending) return;
  const Screen* changing = ChangingScreen;
  const int depth = ChangeDepth;
  // The operations that draw it are inside this thread's change.
  ChangingScreen = &screen;
  ChangeDepth = depth + 1;
  backlog->Pending = false;
  backlog->Draw(screen);
  ChangingScreen = changing;
  ChangeDepth = depth;
}

void BeginScreenChange(Screen& screen) {
  BeginChange(screen);
  DrawScreenBacklog(screen);
}

void BeginScreenBacklogChange(Screen& screen) {
  BeginChange(screen);
}

namespace {

// Ends a change; the display learns of it when `changed`.
void EndChange(Screen& screen, bool changed) {
  if (ChangingScreen == &screen) {
    if (--ChangeDepth > 0) return;
    ChangingScreen = nullptr;
  }
  ScreenDisplay* display = screen.Link.Display;
  if (display == nullptr) return;
  bool wake = false;
  if (changed) {
    display->Changed = true;
    display->EverChanged = true;
    wake = display->PainterWaiting;
    display->PainterWaiting = false;
  }
  display->Lock.unlock();
  if (wake) display->Wake.notify_one();
}

}  // namespace

void EndScreenChange(Screen& screen) {
  EndChange(screen, true);
}

void SetScreenBacklog(Screen& screen, ScreenBacklog* backlog) {
  // Putting a backlog on, or taking an empty one off, changes nothing shown.
  BeginChange(screen);
  const ScreenBacklog* old = screen.Backlog.Backlog;
  const bool draws = old != nullptr && old->Pending;
  DrawScreenBacklog(screen);
  screen.Backlog.Backlog = backlog;
  EndChange(screen, draws);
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
    DrawScreenBacklog(screen);
    ScreenImage frame;
    CopyModel(screen, frame);
    ShowTerminalFrame(display->Terminal, frame);
  }
  CloseTerminalDisplay(display->Terminal);
  delete display;
}
