// The diagnostic line.
#include "platform/base/diagnostic.h"

#include <unistd.h>

#include <cstring>

#include "platform/base/full_write.h"

DiagnosticState Diagnostic;

void SetDiagnostic(std::string line) {
  if (Diagnostic.Line.empty()) Diagnostic.Line = std::move(line);
}

void SetDiagnosticOutcome(std::string outcome) { Diagnostic.Outcome = std::move(outcome); }

int NoteReason(int code, std::string reason) {
  Diagnostic.Reason = std::move(reason);
  Diagnostic.ReasonCode = code;
  return code;
}

int NoteErrno(int code, int error) { return NoteReason(code, std::strerror(error)); }

std::string ReasonFor(int code) {
  return code != 0 && Diagnostic.ReasonCode == code ? Diagnostic.Reason : std::string();
}

void ClearReason() {
  Diagnostic.Reason.clear();
  Diagnostic.ReasonCode = 0;
}

void WriteDiagnostic() {
  if (Diagnostic.Line.empty()) return;
  std::string text = Diagnostic.Program + ": " + Diagnostic.Line;
  if (!Diagnostic.Outcome.empty()) text += "; " + Diagnostic.Outcome;
  if (!Diagnostic.Coda.empty()) text += " (" + Diagnostic.Coda + ")";
  text += "\n";
  Diagnostic.Line.clear();
  Diagnostic.Outcome.clear();
  (void)WriteFully(STDERR_FILENO, text.data(), text.size());
}

void ResetDiagnostic() { Diagnostic = DiagnosticState{}; }
