/*
 * Works out from an strace log, in one forward pass, how a file was replaced. Parse breaks a line
 * into a Call, and lines that do not fit its pattern are skipped. Descriptors returned by openat
 * are kept as text and compared with the argument of later fsync calls, so the answer rests on the
 * order of the lines.
 */
#include "tests/support/replacement_trace.h"

#include <fstream>
#include <regex>
#include <vector>

namespace {

// One finished call of the trace: "[PID ]NAME(ARGUMENTS) = RESULT ...".
struct Call {
  std::string Name;
  std::vector<std::string> Arguments;  // as strace wrote them (the names here hold no ", ")
  std::string Result;
};

// For "12 fsync(5) = 0" this gives the name fsync, the one argument "5" and the result "0". Empty
// parentheses give one empty argument, since the loop stores a piece before it looks for the end.
bool Parse(const std::string& line, Call& call) {
  static const std::regex form(R"(^(?:[0-9]+ +)?([a-z0-9_]+)\((.*)\) += (-?[0-9]+))");
  std::smatch m;
  if (!std::regex_search(line, m, form)) return false;
  call.Name = m[1];
  call.Result = m[3];
  call.Arguments.clear();
  std::string inside = m[2];
  for (std::size_t start = 0;;) {
    std::size_t comma = inside.find(", ", start);
    // For the last argument comma is npos; the count is then larger than what remains, and substr
    // stops at the end.
    call.Arguments.push_back(inside.substr(start, comma - start));
    if (comma == std::string::npos) return true;
    start = comma + 2;
  }
}

// A rename whose new name is `name` in a directory's descriptor (renameat,
// renameat2) or in the current directory (rename).
bool RenamesOnto(const Call& call, const std::string& name) {
  const std::vector<std::string>& args = call.Arguments;
  // strace prints file names in double quotes, so the comparison needs them too.
  std::string quoted = "\"" + name + "\"";
  if (call.Name == "renameat" || call.Name == "renameat2") return args.size() >= 4 && args[3] == quoted;
  return call.Name == "rename" && args.size() == 2 && args[1] == quoted;
}

}  // namespace

ReplacementTrace ReadReplacementTrace(const std::string& tracePath, const std::string& name) {
  ReplacementTrace t;
  std::ifstream lines(tracePath);
  std::string line, temporaryFd, renamedIn, directoryFd;
  bool synced = false, everyRenameSynced = true, renamedOnce = false;
  Call call;
  while (std::getline(lines, line)) {
    if (!Parse(line, call)) continue;
    const std::vector<std::string>& args = call.Arguments;
    if (call.Name == "openat" && args.size() == 4 && args[1].rfind("\".greet-", 0) == 0 &&
        args[2].find("O_CREAT") != std::string::npos && temporaryFd.empty()) {
      t.TemporaryMode = args[3];
      temporaryFd = call.Result;
    } else if (call.Name == "fsync" && args.size() == 1 && call.Result == "0") {
      // A sync after the first rename no longer counts: by then the name may already show unsynced
      // contents.
      if (args[0] == temporaryFd && !renamedOnce) synced = true;
      if (args[0] == directoryFd) t.DirectorySynced = true;
    } else if (RenamesOnto(call, name)) {
      everyRenameSynced = everyRenameSynced && synced;
      renamedOnce = true;
      t.Renamed = call.Result == "0";
      // rename has no directory argument; AT_FDCWD is what a later openat of the current directory
      // shows in its place.
      renamedIn = args.size() == 2 ? "AT_FDCWD" : args[2];
      // Another rename, even a failed one, starts the directory's part afresh, so a sync seen
      // before it does not count.
      directoryFd.clear();
      t.DirectorySynced = false;
    } else if (call.Name == "openat" && t.Renamed && args.size() >= 3 && args[0] == renamedIn &&
               args[1] == "\".\"" && args[2].find("O_DIRECTORY") != std::string::npos &&
               call.Result != "-1") {
      directoryFd = call.Result;
    }
  }
  t.SyncedBeforeRename = synced && everyRenameSynced;
  return t;
}
