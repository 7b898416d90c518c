// Words for a shell command line (a tmux pane's command is one).
#pragma once

#include <string>

// s in single quotes, its own single quotes escaped: one word whatever it holds.
std::string ShellQuote(const std::string& s);
