// The one line that tells a person, in the system's words, why the program
// ended as it did: kept while the program runs and written to standard
// error at its very end, after everything else it writes.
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
  // The words of the latest failure below the program (the system's, or
  // the platform's own where the system has none), and the code that failure
  // gave: a line names the cause only when its code is the one that ended
  // the run.
  std::string Reason;
  int ReasonCode = 0;
};

extern DiagnosticState Diagnostic;

// No line kept, the program named greet: the state of a program's start.
void ResetDiagnostic();

// Keeps the line unless one is kept already: the first cause is the one told.
void SetDiagnostic(std::string line);
// What the program left, told after the line ("LINE; OUTCOME"); the last
// one given counts.
void SetDiagnosticOutcome(std::string outcome);
// Notes the words of a failure that gives `code`, in place of any before;
// returns code.
int NoteReason(int code, std::string reason);
// The same with the system's words for errno `error` (strerror).
int NoteErrno(int code, int error);
// The words noted for `code`, or "" when the latest failure gave another.
std::string ReasonFor(int code);
// Forgets the noted words: a new operation starts.
void ClearReason();
// "PROGRAM: LINE" (and "; OUTCOME") and a line feed on standard error,
// once; nothing when no line is kept.
void WriteDiagnostic();
