// The diagnostic line.
#include "platform/base/diagnostic.h"

#include <unistd.h>

#include "platform/base/full_write.h"

// Keeps one pending message in a global: the setters fill it as the run goes on, and the final
// write joins its parts, empties it and sends it.
DiagnosticState Diagnostic;

void SetDiagnostic(std::string line) {
  if (Diagnostic.Line.empty()) Diagnostic.Line = std::move(line);
}

void SetDiagnosticOutcome(std::string outcome) { Diagnostic.Outcome = std::move(outcome); }

void WriteDiagnostic() {
  if (Diagnostic.Line.empty()) return;
  std::string text = Diagnostic.Program + ": " + Diagnostic.Line;
  if (!Diagnostic.Outcome.empty()) text += "; " + Diagnostic.Outcome;
  if (!Diagnostic.Coda.empty()) text += " (" + Diagnostic.Coda + ")";
  text += "\n";
  // Emptied before the write, so a second call finds no line and returns; Program and Coda stay.
  Diagnostic.Line.clear();
  Diagnostic.Outcome.clear();
  (void)WriteFully(STDERR_FILENO, text.data(), text.size());
}

void ResetDiagnostic() { Diagnostic = DiagnosticState{}; }
