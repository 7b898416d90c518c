// The probe program in a real terminal (tmux): the cells in their places and
// colours, and the terminal put back however the program ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs a program with arguments and gives its standard output.
std::string Run(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    // The pane's command runs in this shell, which outlives a Ctrl-C that
    // its child handled.
    if (access("/bin/bash", X_OK) == 0) setenv("SHELL", "/bin/bash", 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
  close(out[0]);
  int status;
  waitpid(child, &status, 0);
  return text;
}

bool HaveTmux() { return Run({"tmux", "-V"}).rfind("tmux", 0) == 0; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A tmux server of our own (its socket in the temporary directory) with one 80 x 25 pane running the probe, then
// printing its exit code and whether the terminal echoes.
class TmuxProbe {
 public:
  explicit TmuxProbe(const std::string& action) {
    static int count = 0;
    std::string name = "greet-screen-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    socket_ = (std::filesystem::temp_directory_path() / name).string();
    pidFile_ = socket_ + ".pid";
    std::string command = "LC_ALL=C.UTF-8 ASAN_OPTIONS=verify_asan_link_order=0 '" TEST_PROGRAM_DIR
                          "/screen_probe' " + action + " '" + pidFile_ +
                          "'; echo rc=$?; stty -a | tr ' ' '\\n' | grep -x -- '-\\?echo'; sleep 5";
    Tmux({"new-session", "-d", "-x", "80", "-y", "25", command});
  }
  ~TmuxProbe() {
    Tmux({"kill-server"});
    std::filesystem::remove(pidFile_);
    std::filesystem::remove(socket_);
  }

  std::string Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
    return Run(args);
  }
  std::string Screen() { return Tmux({"capture-pane", "-p"}); }
  std::string Coloured() { return Tmux({"capture-pane", "-p", "-e"}); }
  std::string Cursor() { return Tmux({"display-message", "-p", "#{cursor_flag} #{cursor_x} #{cursor_y}"}); }

  // Polls, for at most about five seconds.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 250; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int WaitForPid() {
    for (int i = 0; i < 250; ++i) {
      std::ifstream f(pidFile_);
      int pid = 0;
      if (f >> pid && pid > 0) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }

 private:
  std::string socket_;
  std::string pidFile_;
};

void ExpectProbeCells(const std::vector<std::string>& rows) {
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[0], "Hello");
  EXPECT_EQ(rows[2], std::string(9, ' ') + "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
  EXPECT_EQ(rows[4], "  grey \xE2\x98\xBA end");
  EXPECT_EQ(rows[24], std::string(79, ' ') + "Z");
}

}  // namespace

TEST(TerminalScreen, CellsInPlaceAndColourAndTheTerminalPutBack) {
  if (!HaveTmux()) GTEST_SKIP() << "no tmux";
  TmuxProbe probe("show");
  ASSERT_TRUE(probe.WaitFor("rc=")) << probe.Screen();
  std::vector<std::string> rows = Lines(probe.Screen());
  ExpectProbeCells(rows);
  EXPECT_EQ(rows[19], "rc=0");  // written after the end, at the cursor
  EXPECT_EQ(rows[20], "echo");
  std::vector<std::string> coloured = Lines(probe.Coloured());
  ASSERT_GE(coloured.size(), 25u);
  EXPECT_EQ(coloured[0].rfind("\x1b[93m\x1b[44mHello", 0), 0u) << coloured[0];
  EXPECT_NE(coloured[2].find("\x1b[97m\x1b[41m\xE2\x95\x94"), std::string::npos) << coloured[2];
  // The blanks after it are light grey on black, not the terminal's own
  // colours, and so is the next row.
  EXPECT_NE(coloured[2].find("\xE2\x95\x97\x1b[37m\x1b[40m"), std::string::npos) << coloured[2];
  EXPECT_EQ(coloured[4], "  grey \xE2\x98\xBA end");
  EXPECT_NE(coloured[24].find("\x1b[5m\x1b[92mZ"), std::string::npos) << coloured[24];
  EXPECT_EQ(probe.Cursor().substr(0, 1), "1");
}

TEST(TerminalScreen, CtrlCEndsWith255AndPutsTheTerminalBack) {
  if (!HaveTmux()) GTEST_SKIP() << "no tmux";
  TmuxProbe probe("wait");
  ASSERT_GT(probe.WaitForPid(), 0);
  ASSERT_TRUE(probe.WaitFor("Hello"));
  EXPECT_EQ(probe.Cursor(), "0 0 19\n");  // hidden while the probe waits
  probe.Tmux({"send-keys", "C-c"});
  ASSERT_TRUE(probe.WaitFor("rc=")) << probe.Screen();
  std::vector<std::string> rows = Lines(probe.Screen());
  ExpectProbeCells(rows);
  EXPECT_EQ(rows[19], "^C");  // at the cursor, with a line end
  std::string after;
  for (std::size_t i = 20; i < rows.size(); ++i) after += rows[i] + "|";
  EXPECT_NE(after.find("rc=255|echo|"), std::string::npos) << after;
  EXPECT_EQ(probe.Cursor().substr(0, 1), "1");
}

TEST(TerminalScreen, SigtermEndsWith143AndPutsTheTerminalBack) {
  if (!HaveTmux()) GTEST_SKIP() << "no tmux";
  TmuxProbe probe("wait");
  int pid = probe.WaitForPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(probe.WaitFor("Hello"));
  kill(pid, SIGTERM);
  ASSERT_TRUE(probe.WaitFor("rc=")) << probe.Screen();
  std::vector<std::string> rows = Lines(probe.Screen());
  ExpectProbeCells(rows);
  EXPECT_EQ(rows[19], "rc=143");  // no "^C"
  EXPECT_EQ(rows[20], "echo");
  EXPECT_EQ(probe.Cursor().substr(0, 1), "1");
}
