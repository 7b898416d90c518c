// The one line that tells a person, in the system's words, why the program
// ended as it did: kept while the program runs and written to standard
// error at its very end, after everything else it writes.
#pragma once

#include <string>

struct DiagnosticState {
  std::string Program = "greet";
  std::string Line;  // the first reason given; empty when nothing is to be said
};

extern DiagnosticState Diagnostic;

// No line kept, the program named greet: the state of a program's start.
void ResetDiagnostic();

// Keeps the line unless one is kept already: the first cause is the one told.
void SetDiagnostic(std::string line);
// "PROGRAM: LINE" and a line feed on standard error, once; nothing when no
// line is kept.
void WriteDiagnostic();
