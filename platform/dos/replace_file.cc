// Replacing a file whole, in DOS codes.
#include "platform/dos/replace_file.h"

#include "platform/base/error_codes.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"

namespace {

// A rule's refusal names what it refused and why; the system's refusal is
// its errno.
Failure FailureOf(const WholeFileOutcome& outcome) {
  switch (outcome.Result) {
    case WholeFileResult::Done: return {};
    case WholeFileResult::Failed: return FailureFromErrno(outcome.Error, true);
    case WholeFileResult::Refused: break;
  }
  FailureKind kind =
      outcome.Why == WholeFileRefusal::Input ? FailureKind::OwnInput : FailureKind::Refused;
  Failure refused = KindFailure(DosAccessDenied, kind, outcome.Subject);
  refused.Reason = outcome.Cause;
  return refused;
}

// The display file is for the BBS to read: a FIFO would hold the run or
// swallow the bulletin; run as root, only root's directories.
WholeFileRules RulesOf(const FileIdentity* inputs, int inputCount) {
  WholeFileRules rules;
  rules.FilesOnly = true;
  rules.TrustedDirectoryOnly = true;
  rules.Inputs = inputs;
  rules.InputCount = inputCount;
  return rules;
}

}  // namespace

LookedUp DosLookUpReplaced(std::string_view dosPath) {
  LookedUp ahead;
  // Found only: a missing name is walked again by the create, which may
  // find it then (made since, or matched ignoring case by a file made since).
  if (Failure failure = WalkDosPath(dosPath, WalkNoFlags, ahead.Walk)) {
    ahead = LookedUp{};
    ahead.Code = failure.Code;
    return ahead;
  }
  ahead.Identity = IdentifyStatus(ahead.Walk.Status);
  ahead.Kept = !ahead.Walk.FinalIgnoringCase;
  if (!ahead.Kept) CloseWalk(ahead.Walk);
  return ahead;
}

void DosDropLookUp(LookedUp& ahead) {
  if (ahead.Kept) CloseWalk(ahead.Walk);
  ahead = LookedUp{};
}

Failure DosCreateReplacing(std::string_view dosPath, LookedUp* ahead, const FileIdentity* inputs,
                           int inputCount, WholeFile& file) {
  CheckTermination();
  WalkedPath walked;
  bool walkedAhead = ahead && ahead->Kept;
  if (walkedAhead) {
    walked = ahead->Walk;
    ahead->Walk = WalkedPath{};
  }
  if (ahead) DosDropLookUp(*ahead);
  if (!walkedAhead)
    if (Failure failure = WalkDosPath(dosPath, WalkForCreate, walked)) return failure;
  WholeFileOutcome outcome = StartWholeFile(walked, RulesOf(inputs, inputCount), file);
  CloseWalk(walked);
  if (Failure failure = FailureOf(outcome)) return failure;
  // Written in place: the handle is all there is to it.
  if (!file.Replacing) ReleaseWholeFile(file);
  return {};
}

Failure DosPlanReplacing(std::string_view dosPath, const FileIdentity* inputs, int inputCount,
                         WholeFileInPlace& inPlace) {
  inPlace = WholeFileInPlace::No;
  WalkedPath walked;
  if (Failure failure = WalkDosPath(dosPath, WalkForCreate, walked)) return failure;
  Failure failure = FailureOf(PlanWholeFile(walked, RulesOf(inputs, inputCount), inPlace));
  CloseWalk(walked);
  return failure;
}

Failure DosFinishReplacing(WholeFile& file) {
  CheckTermination();
  return FailureOf(FinishWholeFile(file));
}

void DosAbandonReplacing(WholeFile& file) { AbandonWholeFile(file); }
