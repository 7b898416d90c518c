/*
 * Locates fixtures and outside programs for the tests, and turns arguments and environment entries
 * into a greet-view child process.
 */
#include "tests/view/view_run.h"

#include "tests/support/child_env.h"
#include "tests/support/file_bytes.h"

// TEST_SOURCE_DIR has to be a string literal, since it is joined to the next one at compile time.
std::string DataPath(const std::string& name) { return TEST_SOURCE_DIR "/view/data/" + name; }

std::string DataFile(const std::string& name) { return ReadFile(DataPath(name)); }

Command ViewCommand(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> set = {"LC_ALL=C.UTF-8", "TERM=xterm", "ASAN_OPTIONS=" + ChildAsanOptions()};
  // Must come after the defaults, because the loop below keeps the last entry of each name.
  set.insert(set.end(), env.begin(), env.end());
  // Later entries win: the caller's env over the defaults.
  std::vector<std::string> unique;
  for (std::size_t i = 0; i < set.size(); ++i) {
    std::string name = set[i].substr(0, set[i].find('='));
    bool later = false;
    // Comparing with the "=" included keeps TERM from matching TERMINFO=x; an env of TERM=dumb
    // drops TERM=xterm.
    for (std::size_t k = i + 1; k < set.size(); ++k) later = later || set[k].rfind(name + "=", 0) == 0;
    if (!later) unique.push_back(set[i]);
  }
  Command c;
  c.Args = {GREET_VIEW_BINARY};
  c.Args.insert(c.Args.end(), args.begin(), args.end());
  // COLORTERM too: the test's own terminal must not choose the colours.
  c.Env = EnvironmentWith(unique, {"LANG=", "LC_", "COLORTERM="});
  return c;
}

RunResult RunView(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  int inputFd) {
  Command c = ViewCommand(args, env);
  c.InputFd = inputFd;
  return RunProcess(c);
}

std::string FindTool(const std::vector<std::string>& names) {
  // Stops at the first hit, so the order of names is the order of preference.
  for (const std::string& name : names)
    if (std::string path = ProgramPath(name); !path.empty()) return path;
  return "";
}
