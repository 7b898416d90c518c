#include "screen_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "greet_run.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::string ShellQuote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// Runs a command line through sh and returns what it printed.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

}  // namespace

std::string ProgressLine(const std::string& text, std::size_t width) {
  std::string cut = text.substr(0, width);
  std::size_t front = (width - cut.size()) / 2;
  return std::string(front, ' ') + cut + std::string(width - cut.size() - front, ' ');
}

std::string StatusWindowDump(const std::vector<std::string>& progressLines) {
  const std::string margin(10, ' ');
  const std::string top = "Greeter Ver 1.01 by Quillmere Systems";
  const std::string bottom = "555-010-0100 / 555-010-0199";
  std::string dump = "\n\n\n\n";
  dump += margin + "╓" + Repeat("─", 8) + top + Repeat("─", 9) + "╖\n";
  for (int row = 2; row <= 10; ++row) {
    std::size_t line = static_cast<std::size_t>(row - 3);
    std::string inside = row >= 3 && line < progressLines.size() ? progressLines[line]
                                                                  : std::string(54, ' ');
    inside.resize(54, ' ');
    dump += margin + "║" + inside + "║\n";
  }
  dump += margin + "╙" + Repeat("─", 13) + bottom + Repeat("─", 14) + "╜\n";
  return dump;
}

GreetProcess StartGreet(const std::string& dir) {
  GreetProcess p;
  char pattern[] = "/tmp/greet-signal-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  p.CaptureDir = pattern;
  p.OutPath = p.CaptureDir + "/stdout";
  p.Pid = fork();
  if (p.Pid < 0) throw std::runtime_error("fork failed");
  if (p.Pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(p.OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    execl(GREET_BINARY, GREET_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  return p;
}

bool WaitUntilPausing(pid_t pid) {
  int steady = 0;
  for (int i = 0; i < 400; ++i) {  // at most 4 seconds
    steady = ProcessState(pid) == 'S' ? steady + 1 : 0;
    if (steady >= 5) return true;
    Sleep(10);
  }
  return false;
}

int FinishGreet(GreetProcess& p, std::string& out) {
  int status = 0;
  while (waitpid(p.Pid, &status, 0) < 0 && errno == EINTR) {
  }
  out = ReadFile(p.OutPath);
  unlink(p.OutPath.c_str());
  rmdir(p.CaptureDir.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string GreetCommandLine() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions = (asan && *asan ? std::string(asan) + ":" : "") +
                            "verify_asan_link_order=0";
  return "env TZ=UTC LC_ALL=C.UTF-8 ASAN_OPTIONS=" + ShellQuote(asanOptions) + " faketime " +
         ShellQuote(FakeNow) + " " + ShellQuote(GREET_BINARY);
}

TmuxSession StartTmux(int columns, int rows, const std::string& dir, const std::string& command) {
  TmuxSession s;
  s.Socket = "greet-test-" + std::to_string(getpid()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  // A configuration of our own: no status line, so the pane is the whole size.
  std::string conf = dir + "/.tmux-test.conf";
  std::ofstream(conf) << "set -g status off\nset -g default-terminal screen\n";
  std::string line = "tmux -L " + s.Socket + " -f " + ShellQuote(conf) +
                     " new-session -d -x " + std::to_string(columns) + " -y " +
                     std::to_string(rows) + " -c " + ShellQuote(dir) + " " +
                     ShellQuote(command) + " 2>&1";
  Shell(line);
  s.Started = true;
  return s;
}

void StopTmux(TmuxSession& s) {
  if (!s.Started) return;
  Shell("tmux -L " + s.Socket + " kill-server 2>/dev/null");
  s.Started = false;
}

std::string CapturePane(const TmuxSession& s, bool escapes) {
  return Shell("tmux -L " + s.Socket + " capture-pane -p " + (escapes ? "-e " : "") + "2>/dev/null");
}

std::string PaneFormat(const TmuxSession& s, const std::string& format) {
  std::string out = Shell("tmux -L " + s.Socket + " display-message -p " + ShellQuote(format) +
                          " 2>/dev/null");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool WaitForPane(const TmuxSession& s, const std::string& needle) {
  for (int i = 0; i < 200; ++i) {  // at most 10 seconds
    if (CapturePane(s).find(needle) != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

std::vector<std::vector<PaneCell>> ParsePane(const std::string& escaped) {
  std::vector<std::vector<PaneCell>> rows(1);
  int fg = -1, bg = -1;
  for (std::size_t i = 0; i < escaped.size();) {
    unsigned char c = static_cast<unsigned char>(escaped[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < escaped.size() && escaped[i + 1] == '[') {
      std::size_t end = escaped.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
      if (end == std::string::npos) break;
      if (escaped[end] == 'm') {
        std::string params = escaped.substr(i + 2, end - i - 2);
        if (params.empty()) params = "0";
        std::size_t pos = 0;
        while (pos <= params.size()) {
          std::size_t semi = params.find(';', pos);
          if (semi == std::string::npos) semi = params.size();
          int code = std::atoi(params.substr(pos, semi - pos).c_str());
          if (code == 0) fg = bg = -1;
          else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) fg = code;
          else if (code == 39) fg = -1;
          else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) bg = code;
          else if (code == 49) bg = -1;
          pos = semi + 1;
        }
      }
      i = end + 1;
    } else {
      std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back(PaneCell{escaped.substr(i, len), fg, bg});
      i += len;
    }
  }
  return rows;
}
