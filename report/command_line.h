// greet's command line: its options (help, version, and the two ways to
// try a set-up without running it), checked before anything is read or
// written. An argument that is no option (a BBS event may pass a node
// number) is a word, and words are ignored, as they always were.
#pragma once

#include <string>

enum class RunMode {
  Run,     // the job, as without options
  Check,   // --check: read and judge everything, write nothing
  DryRun,  // --dry-run: the job, its bulletin to standard output, no file
};

struct CommandLine {
  bool Help = false;
  bool Version = false;
  RunMode Mode = RunMode::Run;
  // A command line that is refused: its line, after "greet: " (empty when
  // it is not refused).
  std::string Refusal;
};

// The exit status of a refused command line (sysexits' EX_USAGE: the low
// codes are DOS's own).
inline constexpr int UsageExitStatus = 64;

// Reads argv: "-h" and "--help", "--version", "--check" and "--dry-run";
// "--" ends the options, and "-" alone is a word. --help and --version win
// over anything else; then the first unknown option is refused, and so is
// --check with --dry-run.
CommandLine ParseCommandLine(int argc, const char* const* argv);
