// The one line that tells a person, in the system's words, why the program
// ended as it did: composed by the program's own diagnosis (greet's
// report/diagnosis.cc, greet-view's view/), kept while the program runs and
// written to standard error at its very end, after everything else it
// writes. Nothing below the programs composes it: they hand their failures
// up (platform/base/failure.h).
#pragma once

#include <string>

struct DiagnosticState {
  std::string Program = "greet";
  std::string Line;  // the first reason given; empty when nothing is to be said
  // What the program left behind (a file kept, a file part-written), told
  // after the line.
  std::string Outcome;
  // Told last, in parentheses, after any line: the account the program ran
  // as, when it is not the one it was started as.
  std::string Coda;
};

extern DiagnosticState Diagnostic;

// No line kept, the program named greet: the state of a program's start.
void ResetDiagnostic();

// Keeps the line unless one is kept already: the first cause is the one told.
void SetDiagnostic(std::string line);
// What the program left, told after the line ("LINE; OUTCOME"); the last
// one given counts.
void SetDiagnosticOutcome(std::string outcome);
// "PROGRAM: LINE" (and "; OUTCOME" and " (CODA)") and a line feed on
// standard error, once; nothing when no line is kept.
void WriteDiagnostic();
