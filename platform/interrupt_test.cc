#include "platform/interrupt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/temp_folder.h"

namespace {

struct Outcome {
  int Signal = 0;  // the signal that ended the child, 0 if it exited
  std::string Written;
  bool FileLeft = false;
};

// Runs `setUp` in a child process that then raises `signalNumber`, and tells
// how the child ended, what it wrote to the terminal stand-in, and whether
// the temporary file survived.
template <typename SetUp>
Outcome Interrupt(int signalNumber, SetUp setUp) {
  TempFolder folder;
  const std::string path = folder.Path() + "/.MENU.tmp";
  close(open(path.c_str(), O_WRONLY | O_CREAT, 0600));
  int pipeFds[2];
  Outcome outcome;
  if (pipe(pipeFds) != 0) return outcome;
  const pid_t child = fork();
  if (child == 0) {
    // No core file for the signals whose default action leaves one.
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    close(pipeFds[0]);
    setUp(pipeFds[1], path.c_str());
    raise(signalNumber);
    _exit(0);
  }
  close(pipeFds[1]);
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    outcome.Written.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) outcome.Signal = WTERMSIG(status);
  struct stat info;
  outcome.FileLeft = stat(path.c_str(), &info) == 0;
  return outcome;
}

// Every signal whose default action ends the process, but the two the run
// ignores (SIGPIPE, SIGXFSZ).
constexpr int DeadlySignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSEGV, SIGBUS,
                                 SIGFPE,    SIGILL,  SIGTRAP, SIGSYS,  SIGABRT};

TEST(Interrupt, ResetsTheTerminalRemovesTheFileAndDiesBySignal) {
  for (const int signalNumber : DeadlySignals) {
    SCOPED_TRACE(strsignal(signalNumber));
    const Outcome outcome = Interrupt(signalNumber, [](int fd, const char* path) {
      InstallInterruptHandlers();
      SetInterruptTerminalReset(fd, "\x1b[0m\x1b[?25h", 10);
      ArmInterruptTerminalReset();
      SetInterruptRemovePath(path);
    });
    EXPECT_EQ(outcome.Signal, signalNumber);
    EXPECT_EQ(outcome.Written, "\x1b[0m\x1b[?25h");
    EXPECT_FALSE(outcome.FileLeft);
  }
}

TEST(Interrupt, HeldBackUntilTheWorkIsDone) {
  // Work that must be done whole (an in-place write) ends before any of
  // them takes effect, a fault sent from outside included.
  for (const int signalNumber : DeadlySignals) {
    SCOPED_TRACE(strsignal(signalNumber));
    const Outcome outcome = Interrupt(signalNumber, [signalNumber](int fd, const char* path) {
      InstallInterruptHandlers();
      SetInterruptRemovePath(path);
      InterruptMask previous;
      HoldBackInterrupts(previous);
      kill(getpid(), signalNumber);
      if (write(fd, "done", 4) != 4) _exit(1);
      RestoreInterrupts(previous);
      _exit(0);
    });
    EXPECT_EQ(outcome.Signal, signalNumber);
    EXPECT_EQ(outcome.Written, "done");
    EXPECT_FALSE(outcome.FileLeft);
  }
}

TEST(Interrupt, DoesOnlyWhatIsSet) {
  // A terminal that nothing was drawn on is not written to; a cleared path
  // is not removed.
  const Outcome outcome = Interrupt(SIGTERM, [](int fd, const char* path) {
    InstallInterruptHandlers();
    SetInterruptTerminalReset(fd, "reset", 5);
    SetInterruptRemovePath(path);
    SetInterruptRemovePath(nullptr);
  });
  EXPECT_EQ(outcome.Signal, SIGTERM);
  EXPECT_EQ(outcome.Written, "");
  EXPECT_TRUE(outcome.FileLeft);

  const Outcome cleared = Interrupt(SIGINT, [](int fd, const char*) {
    InstallInterruptHandlers();
    SetInterruptTerminalReset(fd, "reset", 5);
    ArmInterruptTerminalReset();
    SetInterruptTerminalReset(-1, nullptr, 0);
  });
  EXPECT_EQ(cleared.Signal, SIGINT);
  EXPECT_EQ(cleared.Written, "");
}

TEST(Interrupt, AnIgnoredSignalStaysIgnored) {
  const Outcome outcome = Interrupt(SIGHUP, [](int fd, const char*) {
    signal(SIGHUP, SIG_IGN);
    InstallInterruptHandlers();
    SetInterruptTerminalReset(fd, "reset", 5);
    ArmInterruptTerminalReset();
  });
  EXPECT_EQ(outcome.Signal, 0);
  EXPECT_EQ(outcome.Written, "");
}

}  // namespace
