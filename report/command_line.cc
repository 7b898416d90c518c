// The command line and its texts.
#include "report/command_line.h"


// One pass over argv only collects what it meets, and the judging comes after it, so the order of
// options does not matter: "--bogus --help" still gives help.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool check = false, dryRun = false, optionsEnded = false;
  std::string unknown;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    // The size is tested before word[0] is read, as an argument may be empty.
    if (optionsEnded || word.size() < 2 || word[0] != '-') continue;
    if (word == "--")
      optionsEnded = true;
    else if (word == "-h" || word == "--help")
      line.Help = true;
    else if (word == "--version")
      line.Version = true;
    else if (word == "--check")
      check = true;
    else if (word == "--dry-run")
      dryRun = true;
    else if (unknown.empty())
      unknown = word;
  }
  if (line.Help || line.Version) return line;
  if (!unknown.empty())
    line.Refusal = "unknown option '" + unknown + "'; see greet --help";
  else if (check && dryRun)
    line.Refusal = "--check and --dry-run cannot be used together; see greet --help";
  // Mode is set on a refused line too, so Refusal must be looked at first.
  line.Mode = check ? RunMode::Check : dryRun ? RunMode::DryRun : RunMode::Run;
  return line;
}
