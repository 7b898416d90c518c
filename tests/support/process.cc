/*
 * Runs test programs by fork and execve and collects their exit status and captured output.
 * StartProcess resolves the program and records the child in Pid; FinishProcess or
 * FinishProcessWithin then reaps it and passes the status to Finished, which reads the output
 * files back. A positive Pid means a child that is still to be reaped, and the destructor relies
 * on that too. The polling helpers watch /proc or a pid file and leave the reaping to those calls.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/unprivileged.h"

namespace {

// The pointers lead into the strings' own storage, so the vector must stay alive and unchanged
// until execve; the closing null ends the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string FindProgram(const std::string& name) {
  std::string program = ProgramPath(name);
  if (program.empty())
    throw std::runtime_error("this test needs " + name +
                             ", which is not installed (make check installs it)");
  return program;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

// Finished resets Pid to -1, so a reaped child's number, perhaps reused by then, is not signalled
// here.
ChildProcess::~ChildProcess() {
  if (Pid <= 0) return;
  kill(Pid, SIGKILL);
  Wait(Pid);
}

void StartProcess(ChildProcess& p, const Command& command) {
  if (command.Args.empty()) throw std::invalid_argument("no program to run");
  // Everything the child needs is made before the fork.
  std::vector<std::string> args = command.Args;
  std::vector<std::string> env = command.Env;
  std::vector<char*> argv = Pointers(args);
  // An empty vector stands for the test's own environment; Pointers would turn an empty list into
  // a lone null, which execve takes as no variables at all.
  std::vector<char*> envp = env.empty() ? std::vector<char*>{} : Pointers(env);
  std::string outPath = p.Output / "stdout", errPath = p.Output / "stderr";
  const char* dir = command.Dir.empty() ? nullptr : command.Dir.c_str();
  bool keepStderr = command.KeepStderr;
  int inputFd = command.InputFd;
  bool unprivileged = command.Unprivileged;
  int givenOut = command.StdoutFd;
  int givenErr = command.StderrFd;
  std::string program = FindProgram(args[0]);

  p.Pid = fork();
  if (p.Pid < 0) throw std::runtime_error("fork failed");
  if (p.Pid == 0) {
    int in = inputFd >= 0 ? inputFd : open("/dev/null", O_RDONLY);
    int out = givenOut >= 0 ? givenOut : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = keepStderr    ? 2
              : givenErr >= 0 ? givenErr
                              : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || (dir && chdir(dir) != 0)) _exit(126);
    // Comes after the opens and chdir, which thus still have the test's own rights.
    if (unprivileged && !BecomeUnprivileged()) _exit(125);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(program.c_str(), argv.data(), envp.empty() ? environ : envp.data());
    _exit(127);
  }
}

namespace {

RunResult Finished(ChildProcess& p, int status) {
  RunResult r;
  r.Status = status;
  p.Pid = -1;
  // A child killed by signal 9 gives 137; a failed wait leaves ExitCode at -1.
  if (r.Status != -1)
    r.ExitCode = WIFEXITED(r.Status) ? WEXITSTATUS(r.Status) : 128 + WTERMSIG(r.Status);
  // Without a file, as with a given descriptor, the text stays empty instead of taking ReadFile's
  // "<missing PATH>".
  if (FileExists(p.Output / "stdout")) r.Stdout = ReadFile(p.Output / "stdout");
  if (FileExists(p.Output / "stderr")) r.Stderr = ReadFile(p.Output / "stderr");
  return r;
}

}  // namespace

RunResult FinishProcess(ChildProcess& p) {
  if (p.Pid <= 0) return RunResult{};
  return Finished(p, Wait(p.Pid));
}

bool FinishProcessWithin(ChildProcess& p, int milliseconds, RunResult& result) {
  if (p.Pid <= 0) return false;
  // The poll precedes the time check, so 0 milliseconds still looks once; 12 looks at 0, 5, 10 and
  // 15, then gives up.
  for (int waited = 0;; waited += 5) {
    int status = 0;
    pid_t ended = waitpid(p.Pid, &status, WNOHANG);
    if (ended == p.Pid) {
      result = Finished(p, status);
      return true;
    }
    if (ended < 0 && errno != EINTR) {
      result = Finished(p, -1);
      return true;
    }
    if (waited >= milliseconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool WaitUntilBlockedInWrite(pid_t pid, int fd) {
  // "NR ARG1 ..." while the process sleeps in a system call; "running"
  // while it runs.
  std::string wanted = std::to_string(SYS_write) + " ";
  // The trailing spaces keep call 1 from matching 16, and 0x1 from matching 0x10.
  if (fd >= 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x ", fd);
    wanted += hex;
  }
  std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  for (int i = 0; i < 1000; ++i) {
    std::ifstream f(path);
    std::string line;
    if (std::getline(f, line) && line.rfind(wanted, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool WaitUntilSleepingIn(pid_t pid, const std::vector<long>& calls) {
  std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  for (int i = 0; i < 2000; ++i) {
    std::ifstream f(path);
    long call = -1;
    // "running" fails to parse and sets call to 0, itself a valid call number on some machines, so
    // the comparison needs a successful read.
    if (f >> call)
      for (long wanted : calls)
        if (call == wanted) return true;
    // Ended: looked at without taking the end from FinishProcess.
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when nothing has ended; si_pid then stays 0.
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

RunResult RunProcess(const Command& command) {
  ChildProcess p;
  StartProcess(p, command);
  return FinishProcess(p);
}

int WaitForPidFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream f(path);
    int pid = 0;
    if (f >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

std::string ProgramPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = getenv("PATH");
  if (!path) return "";
  std::string_view dirs = path;
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    // An empty PATH entry means the current directory: "/bin::/usr/bin" tries "./name" second.
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return "";
    dirs.remove_prefix(colon + 1);
  }
}
