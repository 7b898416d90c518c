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

// DosLookUpReplaced's walk, kept for the create of Path.
struct LookUp {
  bool Kept = false;
  std::string Path;
  WalkedPath Walked;
};
LookUp Ahead;

void DropLookUp() {
  if (Ahead.Kept) CloseWalk(Ahead.Walked);
  Ahead = LookUp{};
}

// The kept walk of dosPath, taken over; false when there is none.
bool TakeLookUp(std::string_view dosPath, WalkedPath& walked) {
  bool kept = Ahead.Kept && Ahead.Path == dosPath;
  if (kept) {
    walked = Ahead.Walked;
    Ahead.Walked = WalkedPath{};
    Ahead.Kept = false;
  }
  DropLookUp();
  return kept;
}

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
                       int& handle, OpenedFile* opened) {
  CheckTermination();
  WalkedPath walked;
  bool walkedAhead = TakeLookUp(dosPath, walked);
  DosAbandonReplacing();
  if (!walkedAhead)
    if (int code = WalkDosPath(dosPath, WalkForCreate, walked)) return code;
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
  if (opened) *opened = {file.Identity, file.Regular, {}};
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

FileIdentity DosLookUpReplaced(std::string_view dosPath) {
  DropLookUp();
  WalkedPath walked;
  // Found only: a missing name is walked again by the create, which may
  // find it then (made since, or matched ignoring case by a file made since).
  if (WalkDosPath(dosPath, WalkNoFlags, walked) != DosOk) return {};
  FileIdentity found = IdentifyStatus(walked.Status);
  if (walked.FinalIgnoringCase) {
    // Another spelling made meanwhile may be the better match then.
    CloseWalk(walked);
    return found;
  }
  Ahead.Kept = true;
  Ahead.Path = std::string(dosPath);
  Ahead.Walked = walked;
  return found;
}

void DosAbandonReplacing() {
  DropLookUp();
  if (!PendingReplacement.Active) return;
  AbandonWholeFile(PendingReplacement.File);
  PendingReplacement = Replacement{};
}
