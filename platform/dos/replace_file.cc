// Replacing a file whole, in DOS codes.
#include "platform/dos/replace_file.h"

#include <unistd.h>

#include "platform/base/diagnostic.h"
#include "platform/base/error_codes.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"

Replacement PendingReplacement;

namespace {

// A refusal's reason opens with the file as the walk showed it; one named
// from the current directory is told with that directory's path.
void TellRefusal(const std::string& reason) {
  char here[4096];
  if (reason.rfind(".:", 0) == 0 && getcwd(here, sizeof here))
    SetDiagnostic(std::string(here) + reason.substr(1));
  else if (!reason.empty() && reason[0] != '/' && getcwd(here, sizeof here))
    SetDiagnostic(std::string(here) + "/" + reason);
  else
    SetDiagnostic(reason);
}

int CodeOf(const WholeFileOutcome& outcome) {
  return outcome.Result == WholeFileResult::Done ? DosOk : DosErrorFromErrno(outcome.Error, true);
}

}  // namespace

int DosCreateReplacing(std::string_view dosPath, const FileIdentity* inputs, int inputCount,
                       int& handle) {
  CheckTermination();
  DosAbandonReplacing();
  WalkedPath walked;
  if (int code = WalkDosPath(dosPath, true, walked)) return code;
  WholeFileRules rules;
  // The display file is for the BBS to read: a FIFO would hold the run or
  // swallow the bulletin.
  rules.FilesOnly = true;
  rules.TrustedDirectoryOnly = true;
  rules.Inputs = inputs;
  rules.InputCount = inputCount;
  WholeFile file;
  WholeFileOutcome outcome = StartWholeFile(walked, rules, file);
  CloseWalk(walked);
  if (outcome.Result == WholeFileResult::Refused) {
    // Each refusal names the file and why, in the words of the rule.
    TellRefusal(outcome.Reason);
    return DosAccessDenied;
  }
  if (int code = CodeOf(outcome)) return code;
  handle = file.Fd;
  if (!file.Replacing) {
    ReleaseWholeFile(file);
    return DosOk;
  }
  PendingReplacement.Active = true;
  PendingReplacement.File = std::move(file);
  return DosOk;
}

int DosFinishReplacing(int handle) {
  if (!PendingReplacement.Active || PendingReplacement.File.Fd != handle) {
    // Written in place: a plain close.
    return DosClose(handle);
  }
  CheckTermination();
  WholeFileOutcome outcome = FinishWholeFile(PendingReplacement.File);
  PendingReplacement = Replacement{};
  if (outcome.Result == WholeFileResult::Refused) {
    TellRefusal(outcome.Reason);
    return DosAccessDenied;
  }
  return CodeOf(outcome);
}

void DosAbandonReplacing() {
  if (!PendingReplacement.Active) return;
  AbandonWholeFile(PendingReplacement.File);
  PendingReplacement = Replacement{};
}
