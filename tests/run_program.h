// Runs a program of the project as a child process in a given folder and
// collects what it wrote and how it ended.
#ifndef LISTPAGE_TESTS_RUN_PROGRAM_H_
#define LISTPAGE_TESTS_RUN_PROGRAM_H_

#include <fcntl.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/temp_folder.h"  // ReadWholeFile

struct ProgramResult {
  int ExitStatus = -1;  // -1 when the program did not exit normally
  int Signal = 0;
  std::string Output;  // standard output
  std::string Errors;  // standard error
};

// The line end of what a program prints for a person into a file: CR LF on
// Windows, as type and the editors there read text, LF elsewhere.
#ifdef _WIN32
constexpr char TextLineEnd[] = "\r\n";
#else
constexpr char TextLineEnd[] = "\n";
#endif

// What a program printed for a person into a file, as that person reads it:
// UTF-8 with LF line ends. Elsewhere that is what it printed; on Windows the
// text is in the console's output code page, the OEM code page for the
// programs that RunProgram starts (without a console), with CR LF.
std::string TextRead(const std::string& output);

#ifdef _WIN32
// Runs `program` with `arguments` in `folder`, standard input from NUL and
// both outputs to files, detached from any console, so the program sees no
// terminal. The board's drive C is `folder` (LISTPAGE_DRIVE_C), as a POSIX
// run finds it in the folder the program runs in, unless the test has set
// that mapping itself. `closeStandardFiles` starts it with no standard input
// and output; a file-size limit has no Windows form.
inline std::wstring WideOf(const std::string& text) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// One argument as the C runtime splits a command line back into argv.
inline void AppendQuotedArgument(const std::wstring& argument, std::wstring& line) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

inline ProgramResult RunProgram(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::string& folder, long fileSizeLimit = 0,
                                bool closeStandardFiles = false) {
  (void)fileSizeLimit;
  ProgramResult result;
  wchar_t tempFolder[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, tempFolder);
  wchar_t outPath[MAX_PATH + 1];
  wchar_t errPath[MAX_PATH + 1];
  GetTempFileNameW(tempFolder, L"lpo", 0, outPath);
  GetTempFileNameW(tempFolder, L"lpe", 0, errPath);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
  const HANDLE out =
      CreateFileW(outPath, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  const HANDLE err =
      CreateFileW(errPath, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  std::wstring line;
  AppendQuotedArgument(WideOf(program), line);
  for (const std::string& a : arguments) AppendQuotedArgument(WideOf(a), line);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = closeStandardFiles ? INVALID_HANDLE_VALUE : in;
  startup.hStdOutput = closeStandardFiles ? INVALID_HANDLE_VALUE : out;
  startup.hStdError = err;
  const bool mapDrive = GetEnvironmentVariableW(L"LISTPAGE_DRIVE_C", nullptr, 0) == 0;
  std::wstring drive = WideOf(folder);
  for (wchar_t& c : drive) {
    if (c == L'/') c = L'\\';
  }
  if (mapDrive) SetEnvironmentVariableW(L"LISTPAGE_DRIVE_C", drive.c_str());
  PROCESS_INFORMATION process = {};
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      DETACHED_PROCESS, nullptr, drive.c_str(), &startup, &process);
  if (mapDrive) SetEnvironmentVariableW(L"LISTPAGE_DRIVE_C", nullptr);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) result.ExitStatus = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  std::ifstream outFile(std::filesystem::path(outPath), std::ios::binary);
  std::ostringstream outContent;
  outContent << outFile.rdbuf();
  result.Output = outContent.str();
  std::ifstream errFile(std::filesystem::path(errPath), std::ios::binary);
  std::ostringstream errContent;
  errContent << errFile.rdbuf();
  result.Errors = errContent.str();
  outFile.close();
  errFile.close();
  DeleteFileW(outPath);
  DeleteFileW(errPath);
  return result;
}
#else
// A limit of the child's (setrlimit), such as RLIMIT_AS or RLIMIT_NOFILE.
struct ChildLimit {
  int Resource = 0;
  rlim_t Limit = 0;
};

// A program started by StartProgram, and the files its outputs go to.
struct StartedProgram {
  pid_t Pid = -1;
  int OutFd = -1;
  int ErrFd = -1;
  char OutPath[32] = "/tmp/listpage-out-XXXXXX";
  char ErrPath[32] = "/tmp/listpage-err-XXXXXX";
};

// Starts `program` with `arguments` in `folder` under `limits`, standard
// input from /dev/null and both outputs to files, so the program sees no
// terminal; `closeStandardFiles` starts it with standard input and output
// closed instead. A child that could not start the program exits with 127.
// Several may run at once; WaitForProgram collects each.
inline void StartProgram(StartedProgram& started, const std::string& program,
                         const std::vector<std::string>& arguments, const std::string& folder,
                         const std::vector<ChildLimit>& limits = {},
                         bool closeStandardFiles = false) {
  // Closed on exec, so that a program started meanwhile gets none of them.
  const int outFd = mkostemp(started.OutPath, O_CLOEXEC);
  const int errFd = mkostemp(started.ErrPath, O_CLOEXEC);
  started.OutFd = outFd;
  started.ErrFd = errFd;
  // Made before the fork: the child of a program with threads may not
  // allocate.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // No controlling terminal: the program must not find one through /dev/tty.
    setsid();
    const int nullFd = open("/dev/null", O_RDONLY);
    dup2(nullFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    // The program gets the three standard files and no more.
    for (const int fd : {nullFd, outFd, errFd}) {
      if (fd > 2) close(fd);
    }
    if (closeStandardFiles) {
      close(0);
      close(1);
    }
    if (chdir(folder.c_str()) != 0) _exit(126);
    for (const ChildLimit& child : limits) {
      struct rlimit limit = {child.Limit, child.Limit};
      if (setrlimit(child.Resource, &limit) != 0) _exit(125);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  started.Pid = pid;
}

// Waits for a program that StartProgram started to end.
inline ProgramResult WaitForProgram(StartedProgram& started) {
  ProgramResult result;
  int status = 0;
  waitpid(started.Pid, &status, 0);
  if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  close(started.OutFd);
  close(started.ErrFd);
  result.Output = ReadWholeFile(started.OutPath);
  result.Errors = ReadWholeFile(started.ErrPath);
  unlink(started.OutPath);
  unlink(started.ErrPath);
  return result;
}

// Runs `program` as StartProgram does, and waits for it to end.
inline ProgramResult RunProgramLimited(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::string& folder,
                                       const std::vector<ChildLimit>& limits,
                                       bool closeStandardFiles = false) {
  StartedProgram started;
  StartProgram(started, program, arguments, folder, limits, closeStandardFiles);
  return WaitForProgram(started);
}

// Runs `program` with `arguments` in `folder`, standard input from /dev/null
// and both outputs to files, so the program sees no terminal. A positive
// `fileSizeLimit` sets RLIMIT_FSIZE for the child; `closeStandardFiles`
// starts it with standard input and output closed instead.
inline ProgramResult RunProgram(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::string& folder, long fileSizeLimit = 0,
                                bool closeStandardFiles = false) {
  std::vector<ChildLimit> limits;
  if (fileSizeLimit > 0) limits.push_back({RLIMIT_FSIZE, static_cast<rlim_t>(fileSizeLimit)});
  return RunProgramLimited(program, arguments, folder, limits, closeStandardFiles);
}

#endif

#ifdef _WIN32
inline std::string TextRead(const std::string& output) {
  const int size = static_cast<int>(output.size());
  const int length = MultiByteToWideChar(CP_OEMCP, 0, output.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, output.data(), size, wide.data(), length);
  std::wstring lines;
  for (size_t i = 0; i < wide.size(); ++i) {
    if (!(wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n')) lines += wide[i];
  }
  const int n = WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), text.data(), n,
                      nullptr, nullptr);
  return text;
}
#else
inline std::string TextRead(const std::string& output) {
  return output;
}
#endif

#endif  // LISTPAGE_TESTS_RUN_PROGRAM_H_
