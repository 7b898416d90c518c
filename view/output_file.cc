// The output: buffered writes to a descriptor of the program's own, or to a
// file that the whole-file replacement puts in place of the old one.
#include "view/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/base/full_write.h"
#include "platform/base/path_walk.h"
#include "platform/base/signal_ends.h"
#include "view/options.h"

namespace {

constexpr std::size_t FlushSize = 64 * 1024;

// Every signal that ends the process removes the temporary file first,
// through the fatal signals' handler: the terminations and the faults.
void WatchSignals() {
  struct sigaction end {};
  end.sa_handler = FatalSignal;
  sigemptyset(&end.sa_mask);
  end.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : TerminationSignals) {
    struct sigaction found {};
    // One ignored at start (nohup) stays ignored.
    if (sigaction(s, nullptr, &found) == 0 && found.sa_handler != SIG_IGN) sigaction(s, &end, nullptr);
  }
  for (int s : FaultSignals) sigaction(s, &end, nullptr);
}

std::string Name(const Output& output) { return output.Path.empty() ? "standard output" : output.Path; }

bool Flush(Output& output) {
  if (output.Error == 0) output.Error = WriteFully(output.Fd, output.Buffer.data(), output.Buffer.size());
  output.Buffer.clear();
  return output.Error == 0;
}

std::string WriteFailure(const Output& output, int error) {
  return "cannot write " + Name(output) + ": " + std::strerror(error);
}

std::string InputRefusal(const Output& output) {
  return "cannot write " + Name(output) + ": it is the file being read";
}

std::string Refusal(const Output& output, const WholeFileOutcome& outcome) {
  if (outcome.Why == WholeFileRefusal::Input) return InputRefusal(output);
  return "cannot write " + Name(output) + ": " + outcome.Cause;
}

// A descriptor of the program's own is the input when it is the same file
// (opened with <> on it, say); a terminal or any other character device,
// and a socket, which is read and written both ways, never are.
bool DescriptorIsInput(int fd, const FileIdentity& input) {
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode)) return false;
  return SameFile(IdentifyStatus(st), input);
}

}  // namespace

bool OpenOutput(Output& output, const std::string& path, const FileIdentity& input,
                std::string& message) {
  output = Output{};
  output.Path = path;
  int given = path.empty() ? 1 : DescriptorOfPath(path);
  if (given >= 0) {
    output.Fd = given;
    if (!DescriptorIsInput(given, input)) return true;
    message = InputRefusal(output);
    return false;
  }
  WalkedPath walked;
  switch (WalkHostPath(path, walked)) {
    case WalkResult::Found:
    case WalkResult::Missing: break;
    case WalkResult::LinkRefused:
      message = "cannot write " + path + ": symbolic link " + walked.Shown +
                " belongs to another account, not followed";
      return false;
    case WalkResult::DirectoryMissing:
    case WalkResult::Failed: message = WriteFailure(output, walked.Error); return false;
  }
  WholeFileRules rules;
  rules.Inputs = &input;
  rules.InputCount = 1;
  // Armed before the file exists: a signal in between finds nothing to remove.
  WatchSignals();
  WholeFileOutcome outcome = StartWholeFile(walked, rules, output.File);
  CloseWalk(walked);
  if (outcome.Result != WholeFileResult::Done) {
    message = outcome.Result == WholeFileResult::Refused ? Refusal(output, outcome)
                                                         : WriteFailure(output, outcome.Error);
    return false;
  }
  output.Descriptor = false;
  output.Fd = output.File.Fd;
  return true;
}

bool WriteOutput(Output& output, std::string_view bytes) {
  if (output.Error != 0) return false;
  output.Buffer.append(bytes);
  return output.Buffer.size() < FlushSize || Flush(output);
}

bool FinishOutput(Output& output, std::string& message) {
  Flush(output);
  if (!output.Descriptor) {
    if (output.Error != 0) {
      AbandonWholeFile(output.File);
    } else {
      WholeFileOutcome outcome = FinishWholeFile(output.File);
      if (outcome.Result == WholeFileResult::Refused) {
        message = Refusal(output, outcome);
        return false;
      }
      output.Error = outcome.Error;
    }
    output.Fd = -1;
    output.Descriptor = true;
  }
  if (output.Error == 0) return true;
  // A reader that went away (| head) needs no message.
  message = output.Error == EPIPE ? "" : WriteFailure(output, output.Error);
  return false;
}

void AbandonOutput(Output& output) {
  if (output.Descriptor) return;
  AbandonWholeFile(output.File);
  output.Fd = -1;
  output.Descriptor = true;
}
