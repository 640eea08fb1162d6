// Runs a program of the project as a child process in a given folder and
// collects what it wrote and how it ended.
#ifndef LISTPAGE_TESTS_RUN_PROGRAM_H_
#define LISTPAGE_TESTS_RUN_PROGRAM_H_

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/temp_folder.h"  // ReadWholeFile

struct ProgramResult {
  int ExitStatus = -1;  // -1 when the program did not exit normally
  int Signal = 0;
  std::string Output;  // standard output
  std::string Errors;  // standard error
};

// Runs `program` with `arguments` in `folder`, standard input from /dev/null
// and both outputs to files, so the program sees no terminal. A positive
// `fileSizeLimit` sets RLIMIT_FSIZE for the child; `closeStandardFiles`
// starts it with standard input and output closed instead.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& folder, long fileSizeLimit = 0,
                                bool closeStandardFiles = false) {
  ProgramResult result;
  char outPattern[] = "/tmp/listpage-out-XXXXXX";
  char errPattern[] = "/tmp/listpage-err-XXXXXX";
  const int outFd = mkstemp(outPattern);
  const int errFd = mkstemp(errPattern);
  const pid_t pid = fork();
  if (pid == 0) {
    // No controlling terminal: the program must not find one through /dev/tty.
    setsid();
    const int nullFd = open("/dev/null", O_RDONLY);
    dup2(nullFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (closeStandardFiles) {
      close(0);
      close(1);
    }
    if (fileSizeLimit > 0) {
      struct rlimit limit = {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  close(outFd);
  close(errFd);
  result.Output = ReadWholeFile(outPattern);
  result.Errors = ReadWholeFile(errPattern);
  unlink(outPattern);
  unlink(errPattern);
  return result;
}

#endif  // LISTPAGE_TESTS_RUN_PROGRAM_H_
