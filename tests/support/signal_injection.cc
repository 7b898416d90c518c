/*
 * Lists a command's system calls from one strace run, then repeats the command with a signal at
 * each listed point. InjectAtEveryCall drives this: ListCalls reduces the trace to points, and
 * UnderStrace builds the command line for both kinds of run. Injected runs wait in a bounded queue
 * that is finished from the front, so the checks come in the order of the points although the runs
 * overlap. A listing that cannot be made ends the work early with a reason in Skip.
 */
#include "tests/support/signal_injection.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "tests/support/child_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

// "PID  name(" or "name(" opens a call; "<... name resumed>", a signal's
// "--- ..." and an end's "+++ ..." do not.
std::string CallOf(const std::string& line, std::string& pid) {
  std::size_t i = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  // Set even when the line holds no call; empty when it has no leading number.
  pid = line.substr(0, i);
  while (i < line.size() && line[i] == ' ') ++i;
  std::size_t start = i;
  while (i < line.size() && (std::islower(static_cast<unsigned char>(line[i])) ||
                             std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '_'))
    ++i;
  // "12 read(3, <unfinished ...>" counts as read, while "12 <... read resumed>" stops at '<' with
  // no name, so an interrupted call is counted once.
  if (i == start || i == line.size() || line[i] != '(') return "";
  return line.substr(start, i - start);
}

// What strace runs, and the environment strace itself runs with: the
// program's own but for the LD_ variables, which go through -E so that
// they load into the program alone.
struct Traced {
  std::vector<std::string> Prefix;  // after "strace" and its own options
  std::vector<std::string> Env;
};

Traced Split(const Command& command) {
  Traced t;
  // The inherited environment is written out in full because entries are added and moved below.
  std::vector<std::string> env = command.Env.empty() ? EnvironmentWith({}) : command.Env;
  bool asan = false;
  for (std::string& entry : env) {
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
      // Appended last, so that it overrides a detect_leaks set earlier in the same variable.
      entry += ":detect_leaks=0";
      asan = true;
    }
  }
  if (!asan) env.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (const std::string& entry : env) {
    if (entry.rfind("LD_", 0) == 0) {
      t.Prefix.push_back("-E");
      t.Prefix.push_back(entry);
    } else {
      t.Env.push_back(entry);
    }
  }
  return t;
}

// The command under strace with the given options, in dir.
Command UnderStrace(const Command& command, const std::string& dir,
                    const std::vector<std::string>& options) {
  Traced t = Split(command);
  Command c;
  c.Args = {"strace", "-f", "-qq"};
  // strace takes the first word that is not an option as the program, so its options and the -E
  // pairs must come before it.
  c.Args.insert(c.Args.end(), options.begin(), options.end());
  c.Args.insert(c.Args.end(), t.Prefix.begin(), t.Prefix.end());
  // at() throws on empty Args, before the begin() + 1 below could pass the end.
  std::string program = ProgramPath(command.Args.at(0));
  c.Args.push_back(program.empty() ? command.Args[0] : program);
  c.Args.insert(c.Args.end(), command.Args.begin() + 1, command.Args.end());
  c.Env = t.Env;
  c.Dir = command.Dir.empty() ? dir : command.Dir;
  c.Unprivileged = command.Unprivileged;
  return c;
}

// The pointers let an entry move into the queue while the directory and the started child stay
// where they are; TempDir itself cannot be moved. Members go in reverse order, the child before
// its directory.
struct Pending {
  InjectionPoint At;
  std::unique_ptr<TempDir> Dir;
  std::unique_ptr<ChildProcess> Child;
};

}  // namespace

std::vector<InjectionPoint> ListCalls(const std::string& trace) {
  std::vector<InjectionPoint> points;
  std::map<std::pair<std::string, std::string>, int> counts;  // (pid, call)
  std::map<std::string, int> most;
  std::ifstream lines(trace);
  std::string line, pid;
  while (std::getline(lines, line)) {
    std::string call = CallOf(line, pid);
    if (call.empty()) continue;
    // A point is added when some process passes the highest count so far. Reads by processes 7, 8
    // and 7 give read 1 and read 2: the first read of 8 adds nothing.
    int n = ++counts[{pid, call}];
    if (n > most[call]) {
      most[call] = n;
      points.push_back({call, n});
    }
  }
  return points;
}

InjectionSummary InjectAtEveryCall(const SignalInjection& injection,
                                   const std::function<void(const InjectedRun&)>& check) {
  InjectionSummary summary;
  if (ProgramPath("strace").empty()) {
    summary.Skip = "strace is not installed";
    return summary;
  }
  // Declared outside the block below, since the trace is read after the listing run's own
  // directory is gone.
  TempDir work;
  std::string trace = work / "trace";
  {
    TempDir dir;
    Command command = injection.Prepare(dir.Path);
    std::vector<std::string> options = {"-o", trace};
    if (!injection.Calls.empty()) options.insert(options.end(), {"-e", "trace=" + injection.Calls});
    // An unprivileged run's strace writes the trace as nobody.
    if (command.Unprivileged && geteuid() == 0 && chown(work.Path.c_str(), NobodyId, NobodyId) != 0) {
      summary.Skip = "the trace's directory cannot be given to nobody";
      return summary;
    }
    summary.Traced = RunProcess(UnderStrace(command, dir.Path, options));
  }
  summary.Points = ListCalls(trace);
  // No listed call is taken to mean that tracing was refused, and strace's error output is passed
  // on as the reason.
  if (summary.Points.empty()) {
    summary.Skip = "strace cannot trace here: " + summary.Traced.Stderr;
    return summary;
  }

  // hardware_concurrency may return 0 when the number is unknown. At least 1 is needed, or the
  // loop below would call finish on an empty queue.
  std::size_t parallel = injection.Parallel > 0 ? std::size_t(injection.Parallel)
                                                : std::max(1u, std::thread::hardware_concurrency());
  std::deque<Pending> running;
  auto finish = [&] {
    Pending& oldest = running.front();
    InjectedRun run{oldest.At, oldest.Dir->Path, FinishProcess(*oldest.Child)};
    check(run);
    // Must follow check: the pop removes the directory that run.Dir names.
    running.pop_front();
  };
  for (const InjectionPoint& at : summary.Points) {
    if (running.size() >= parallel) finish();
    Pending p{at, std::make_unique<TempDir>(), std::make_unique<ChildProcess>()};
    Command command = injection.Prepare(p.Dir->Path);
    // For the third openat and signal 15 this reads "inject=openat:signal=15:when=3".
    std::string inject = "inject=" + at.Call + ":signal=" + std::to_string(injection.Signal) +
                         ":when=" + std::to_string(at.Occurrence);
    // Only the call injected is traced (an injection needs its call traced),
    // into nothing.
    StartProcess(*p.Child, UnderStrace(command, p.Dir->Path,
                                       {"-o", "/dev/null", "-e", "trace=" + at.Call, "-e",
                                        "signal=none", "-e", inject}));
    running.push_back(std::move(p));
  }
  while (!running.empty()) finish();
  return summary;
}
