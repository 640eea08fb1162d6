// listpage-bench-time: runs a command several times and prints the median
// wall time and the largest peak resident size of its runs, for
// scripts/bench.
//
//   listpage-bench-time [-n RUNS] [-s SECONDS] [-w] [-t] [-o FILE] COMMAND [ARG...]
//
//   -n RUNS     at least this many runs (5)
//   -s SECONDS  and more, up to 1000, until the runs have taken this long in all (0)
//   -w          one run first that is not counted (a warm-up)
//   -t          the command keeps the standard files it was given (a terminal);
//               otherwise they are /dev/null
//   -o FILE     the result goes to FILE rather than standard output
//
// It prints "MEDIAN-SECONDS PEAK-KIB RUNS". The wall time of a run is taken
// with the monotonic clock from just before the fork to the wait's return, in
// nanoseconds: /usr/bin/time's hundredths of a second make ratios of runs of
// a few tenths of a second noise. The peak resident size is the run's
// ru_maxrss, as /usr/bin/time reports it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

struct RunResult {
  double Seconds = 0;
  long PeakKiB = 0;
};

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run of the command; false when it could not be started.
bool RunOnce(char** command, bool keepFiles, RunResult& result) {
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (!keepFiles) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) close(null);
      }
    }
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
  }
  result.Seconds = Now() - start;
  result.PeakKiB = usage.ru_maxrss;
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

int Usage() {
  std::fputs(
      "usage: listpage-bench-time [-n RUNS] [-s SECONDS] [-w] [-t] [-o FILE] COMMAND [ARG...]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  double seconds = 0;
  bool warmUp = false;
  bool keepFiles = false;
  const char* output = nullptr;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(option, "-w") == 0) {
      warmUp = true;
    } else if (std::strcmp(option, "-t") == 0) {
      keepFiles = true;
    } else if (i + 1 < argc && std::strcmp(option, "-n") == 0) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (i + 1 < argc && std::strcmp(option, "-s") == 0) {
      seconds = std::atof(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(option, "-o") == 0) {
      output = argv[++i];
    } else {
      return Usage();
    }
  }
  if (i >= argc) return Usage();
  char** command = argv + i;

  RunResult result;
  if (warmUp && !RunOnce(command, keepFiles, result)) return 1;
  std::vector<double> times;
  long peak = 0;
  double total = 0;
  constexpr int MostRuns = 1000;
  while (static_cast<int>(times.size()) < runs ||
         (total < seconds && static_cast<int>(times.size()) < MostRuns)) {
    if (!RunOnce(command, keepFiles, result)) return 1;
    times.push_back(result.Seconds);
    total += result.Seconds;
    peak = std::max(peak, result.PeakKiB);
  }
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  const double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;

  std::FILE* out = output != nullptr ? std::fopen(output, "w") : stdout;
  if (out == nullptr) return 1;
  std::fprintf(out, "%.6f %ld %zu\n", median, peak, n);
  if (out != stdout) std::fclose(out);
  return 0;
}
