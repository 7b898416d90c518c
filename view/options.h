// greet-view's command line and the environment that chooses its defaults.
#pragma once

#include <string>
#include <vector>

enum class ViewForm { Ansi, Text, Html, Png };

struct ViewOptions {
  ViewForm Form = ViewForm::Ansi;
  bool Ice = false;
  bool TrueColour = false;  // the ANSI form in 24-bit colours
  bool Help = false;
  bool Version = false;
  std::string InputPath;   // "-" for standard input
  std::string OutputPath;  // -o FILE; empty for standard output (also "-o -")
};

// The environment's say (null for a variable not set): TERM and COLORTERM.
struct ViewEnvironment {
  const char* Term = nullptr;
  const char* ColourTerm = nullptr;
};

// Reads the arguments (without the program name). A form not given is ANSI,
// or plain text when TERM is "dumb". 24-bit colours when COLORTERM is
// "truecolor" or "24bit", unless --truecolor or --no-truecolor says
// otherwise (the last of them given). False with one line for a wrong
// command line; --help and --version are taken whatever else it holds.
bool ParseViewOptions(const std::vector<std::string>& args, const ViewEnvironment& environment,
                      ViewOptions& options, std::string& message);

// The descriptor that a name of the program's own open files stands for:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N give
// 0, 1, 2 and N, read or written as they are (a pipe has no other name);
// -1 for any other path.
int DescriptorOfPath(const std::string& path);

// The one-line usage for a wrong command line.
const char* ViewUsage();
// The text of --help.
const char* ViewHelp();
// The line of --version.
const char* ViewVersion();
