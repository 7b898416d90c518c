// Helpers for the viewer's tests: running the real greet-view, its fixture
// and expected files, and finding the tools that some tests need.
#pragma once

#include <string>
#include <vector>

#include "tests/support/process.h"

// A file of tests/view/data/, and its bytes.
std::string DataPath(const std::string& name);
std::string DataFile(const std::string& name);

// greet-view with the arguments in a UTF-8 locale and TERM=xterm, without
// COLORTERM, unless env sets them ("NAME=value" entries on top of the
// test's own); RunView runs it.
Command ViewCommand(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
RunResult RunView(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  int inputFd = -1);

// The first of the programs that is an executable file (a full path, or
// looked up in PATH); "" when none is.
std::string FindTool(const std::vector<std::string>& names);
