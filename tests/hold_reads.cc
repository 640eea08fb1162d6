// listpage-hold-reads: runs a program and holds each of its threads at its
// first read of one file until the program is sent a signal (the threads
// of the processes it starts too, as wine's are), so that a
// screen test sees a scan that stays on that listing as long as it likes,
// whatever the machine's speed. (A sparse file of gigabytes once did that;
// its holes are passed over unread now.)
//
//   listpage-hold-reads [-s SECONDS] FILE PROGRAM [ARGUMENT...]
//
// A SIGTERM, SIGINT or SIGHUP sent to the holder goes to the program, and
// every held thread goes on then, so that the signal is taken; with -s,
// they go on at the latest SECONDS after the first was held (for the demo,
// whose scan screen is to stay up a moment). The holder
// ends as the program ended: with its exit status, or by its signal.
// Linux only (ptrace).
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

volatile sig_atomic_t SignalToPass = 0;
pid_t Program = -1;

void PassSignal(int signalNumber) {
  SignalToPass = signalNumber;
  if (Program > 0) kill(Program, signalNumber);
}

bool IsReadCall(unsigned long long number) {
  return number == SYS_read || number == SYS_pread64 || number == SYS_readv ||
         number == SYS_preadv || number == SYS_preadv2;
}

// The file that descriptor `fd` of thread `thread` is open on.
std::string OpenFilePath(pid_t thread, unsigned long long fd) {
  const std::string link = "/proc/" + std::to_string(thread) + "/fd/" + std::to_string(fd);
  char target[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  return length < 0 ? std::string() : std::string(target, static_cast<size_t>(length));
}

}  // namespace

int main(int argc, char** argv) {
  long holdFor = -1;  // milliseconds; -1 until a signal
  if (argc > 2 && std::string(argv[1]) == "-s") {
    holdFor = std::atol(argv[2]) * 1000;
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: listpage-hold-reads [-s SECONDS] FILE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  char resolved[PATH_MAX];
  if (realpath(argv[1], resolved) == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  const std::string heldFile = resolved;
  struct sigaction pass = {};
  pass.sa_handler = PassSignal;
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaction(signalNumber, &pass, nullptr);

  struct sigaction tick = {};
  tick.sa_handler = [](int) {};
  sigaction(SIGALRM, &tick, nullptr);
  const itimerval every = {{0, 20000}, {0, 20000}};
  setitimer(ITIMER_REAL, &every, nullptr);

  Program = fork();
  if (Program < 0) return 2;
  if (Program == 0) {
    const itimerval none = {};
    setitimer(ITIMER_REAL, &none, nullptr);
    signal(SIGALRM, SIG_DFL);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  while (waitpid(Program, &status, 0) < 0) {
  }
  ptrace(PTRACE_SETOPTIONS, Program, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK |
             PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  ptrace(PTRACE_SYSCALL, Program, nullptr, 0);
  std::set<pid_t> holding;
  bool released = false;
  bool held = false;
  std::chrono::steady_clock::time_point firstHeld;
  for (;;) {
    const bool holdOver =
        holdFor >= 0 && held &&
        std::chrono::steady_clock::now() - firstHeld > std::chrono::milliseconds(holdFor);
    if ((SignalToPass != 0 || holdOver) && !released) {
      released = true;
      for (const pid_t thread : holding) ptrace(PTRACE_SYSCALL, thread, nullptr, 0);
      holding.clear();
    }
    // A timer cuts every wait short now and then, so that a signal that
    // comes just before a wait, or the end of -s, is not left waiting with
    // a held thread.
    const pid_t thread = waitpid(-1, &status, __WALL);
    if (thread <= 0) continue;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (thread != Program) continue;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      signal(WTERMSIG(status), SIG_DFL);
      kill(getpid(), WTERMSIG(status));
      return 128 + WTERMSIG(status);
    }
    if (!WIFSTOPPED(status)) continue;
    const int stop = WSTOPSIG(status);
    int passOn = 0;
    if (stop == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info call;
      if (!released && ptrace(PTRACE_GET_SYSCALL_INFO, thread, sizeof call, &call) > 0 &&
          call.op == PTRACE_SYSCALL_INFO_ENTRY && IsReadCall(call.entry.nr) &&
          OpenFilePath(thread, call.entry.args[0]) == heldFile) {
        if (!held) firstHeld = std::chrono::steady_clock::now();
        held = true;
        holding.insert(thread);
        continue;
      }
    } else if (stop == SIGTRAP && (status >> 16) != 0) {
      // A new thread: it is traced from its first stop on.
    } else if (stop == SIGSTOP && (status >> 16) == 0 && thread != Program) {
      // The first stop of a new thread.
    } else {
      passOn = stop;
    }
    ptrace(PTRACE_SYSCALL, thread, nullptr, passOn);
  }
}
